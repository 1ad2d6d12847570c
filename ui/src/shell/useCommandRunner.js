// The command runner: one command at a time through the host's bridge, then a full state read.
// `busy` names the command it waits for; failures reach the error banner verbatim. A caller that
// knows what the command changes passes it as `shown` (the state record as the command's success
// leaves it): it shows as soon as the command's own reply says it succeeded, before the full read,
// which takes a moment with a large library. A refused command shows nothing of it.
import { useCallback, useState } from 'react';
import { failureText, invoke, native } from '../host/bridge.js';
import { PREVIEW_REFUSAL } from '../data/config.js';

// Replies that the callers read as they came (a null reply means cancelled).
const RAW_REPLY_COMMANDS = new Set(['import_executable', 'prepare_original_data']);

export function useCommandRunner(refresh, setState, setError, setNotice) {
  const [busy, setBusy] = useState('');

  const mutate = useCallback(async (command, args = {}, { shown } = {}) => {
    setError('');
    setNotice('');
    setBusy(command);
    try {
      if (!native) throw new Error(PREVIEW_REFUSAL);
      const reply = await invoke(command, args);
      if (shown) setState(shown);
      await refresh(true);
      if (RAW_REPLY_COMMANDS.has(command)) return reply;
      return reply ?? true;
    } catch (failure) {
      setError(failureText(failure));
      return null;
    } finally {
      setBusy('');
    }
  }, [refresh, setState, setError, setNotice]);

  return { busy, mutate };
}
