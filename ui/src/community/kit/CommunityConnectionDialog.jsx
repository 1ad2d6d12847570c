// Connects the app to an account area with a one-time code from the account page, and
// disconnects it. The session itself stays in the core; the page never sees its token. A page
// may leave the disconnect out (`disconnectNote` null), say when the area's snapshot refuses the
// code (`refusedWhen`) and hear of a connection that succeeded (`onConnected`).
import { useState } from 'react';
import { invoke, failureText } from '../../host/bridge.js';
import { CommunityDialog } from './CommunityDialog.jsx';
import { ConnectionCodeForm } from './ConnectionCodeForm.jsx';

const DISCONNECT_NOTE = 'Disconnecting clears the collection and all community permissions for this app. The credential stays in '
  + 'memory for up to eight hours and clears when Dorvo closes.';

const lacksGrant = (snapshot) => Boolean(snapshot?.needsCommunityGrant || !snapshot?.connected);

export function CommunityConnectionDialog({
  title, description, openCommand, request, onChanged, onClose, native, offline, requiredLabel,
  refusal = `This code does not include ${requiredLabel}. Create a new code from the correct account page.`,
  openLabel = 'Open account page ↗', disconnectNote = DISCONNECT_NOTE, refusedWhen = lacksGrant, onConnected,
}) {
  const [code, setCode] = useState('');
  const [running, setRunning] = useState(false);
  const [error, setError] = useState('');

  const step = async (work) => {
    setRunning(true);
    setError('');
    try {
      await work();
      setCode('');
      onClose?.();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : failureText(failure));
    } finally {
      setRunning(false);
      onChanged?.();
    }
  };

  const connect = (trimmed) => step(async () => {
    await invoke('collectible_request', { action: 'connect', data: { code: trimmed } });
    const snapshot = await request('snapshot');
    if (refusedWhen(snapshot)) throw new Error(refusal);
    onConnected?.();
  });
  const disconnect = () => step(() => invoke('collectible_request', { action: 'disconnect', data: {} }));
  const openPortal = () => {
    setError('');
    invoke(openCommand, {}).catch((failure) => setError(failureText(failure)));
  };

  return (
    <CommunityDialog title={title} onClose={onClose} canClose={!running}>
      <p>{description}</p>
      <button type="button" className="people-button secondary" disabled={running || !native || offline} onClick={openPortal}>
        {openLabel}
      </button>
      <ConnectionCodeForm code={code} onCode={setCode} onSubmit={connect} onCancel={onClose} running={running}
        disabled={!native || offline} />
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {disconnectNote === null ? null : (
        <div className="people-disconnect">
          <p>{disconnectNote}</p>
          <button type="button" className="people-button secondary" disabled={running || !native} onClick={disconnect}>
            Disconnect this app
          </button>
        </div>
      )}
    </CommunityDialog>
  );
}
