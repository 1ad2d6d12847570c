// The tester self-update as the page follows it: one status poll inside the host for the
// edition line, the notice and the settings card, and the three actions. The commands go
// straight to the bridge: they neither mark the page busy nor read the state document.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { failureText, invoke } from '../host/bridge.js';
import { UPDATE_STATUS_INTERVAL_MS } from '../data/config.js';
import { INITIAL_UPDATE_VIEW, UPDATE_STATUS_UNAVAILABLE, isUpdateView } from '../data/launcherUpdates.js';

export function useLauncherUpdates(native) {
  const [view, setView] = useState(INITIAL_UPDATE_VIEW);
  const [error, setError] = useState('');
  const [working, setWorking] = useState(false);
  const alive = useRef(false);
  const shown = useRef({ reply: undefined, text: '' });

  // A reply without a channel, or one arriving after the page has gone, changes nothing; an
  // unchanged view keeps its object so the page does not render again every two seconds. The
  // bridge hands back the very reply it gave before while the host's text is unchanged, which
  // is then the whole check; only another object is compared by its text.
  // `poll`: the timer's read, which the bridge may answer from the copy it holds.
  const read = useCallback(async (poll = false) => {
    try {
      // The window's host asks for the next read at once when the status changed.
      const onChange = () => alive.current && read(true);
      const reply = await invoke('launcher_update_status', {}, { poll, onChange });
      if (!alive.current || !isUpdateView(reply) || reply === shown.current.reply) return;
      const text = JSON.stringify(reply);
      const same = text === shown.current.text;
      shown.current = { reply, text };
      if (!same) setView(reply);
    } catch {
      if (alive.current) setError(UPDATE_STATUS_UNAVAILABLE);
    }
  }, []);

  useEffect(() => {
    alive.current = true;
    if (!native) return undefined;
    read();
    const timer = setInterval(() => read(true), UPDATE_STATUS_INTERVAL_MS);
    return () => {
      alive.current = false;
      clearInterval(timer);
    };
  }, [native, read]);

  const act = useCallback(async (command, args) => {
    if (!native) return;
    setWorking(true);
    setError('');
    let failure = '';
    try {
      await invoke(command, args);
    } catch (reason) {
      failure = failureText(reason);
    }
    await read();
    if (!alive.current) return;
    if (failure) setError(failure);
    setWorking(false);
  }, [native, read]);

  const actions = useMemo(() => ({
    check: () => act('launcher_update_check'),
    automatic: (value) => act('launcher_update_preferences', { automatic: Boolean(value) }),
    restart: () => act('launcher_update_restart'),
  }), [act]);

  return { view, error, working, actions };
}
