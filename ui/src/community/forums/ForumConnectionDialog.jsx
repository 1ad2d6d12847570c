// Connects the app for discussions with a one-time code; the session stays in the core.
import { useState } from 'react';
import { invoke, failureText } from '../../host/bridge.js';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { ConnectionCodeForm } from '../kit/ConnectionCodeForm.jsx';

export function ForumConnectionDialog({ request, native, offline, onChanged, onClose }) {
  const [code, setCode] = useState('');
  const [running, setRunning] = useState(false);
  const [error, setError] = useState('');
  const close = () => {
    if (running) return;
    setCode('');
    setError('');
    onClose();
  };
  const step = async (work) => {
    setRunning(true);
    setError('');
    try {
      await work();
      setCode('');
      onChanged();
      onClose();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : failureText(failure));
    } finally {
      setRunning(false);
    }
  };
  const connect = (trimmed) => step(async () => {
    await invoke('collectible_request', { action: 'connect', data: { code: trimmed } });
    const snapshot = await request('snapshot');
    if (snapshot?.needsCommunityGrant) throw new Error('This code does not include discussion access. Create a new code from the Discussions page.');
  });
  const disconnect = () => step(() => invoke('collectible_request', { action: 'disconnect', data: {} }));
  const openPortal = () => {
    setError('');
    invoke('open_forum_portal', {}).catch((failure) => setError(failureText(failure)));
  };
  return (
    <CommunityDialog title="Connect community access" onClose={close} canClose={!running}>
      <p>
        Open your signed-in Discussions page and choose “Connect community access”. Approve its discussion and profile permissions,
        then paste the one-time code here. Your credential stays in memory for up to eight hours and clears when Dorvo closes.
      </p>
      <button type="button" className="people-button secondary" disabled={running || !native || offline} onClick={openPortal}>
        Open discussion account ↗
      </button>
      <ConnectionCodeForm code={code} onCode={setCode} onSubmit={connect} onCancel={close} running={running} disabled={!native || offline} />
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      <div className="people-disconnect">
        <p>Disconnecting clears collection, profile and discussion access for this app. Any unsaved discussion draft stays in this window.</p>
        <button type="button" className="people-button secondary" disabled={running || !native} onClick={disconnect}>Disconnect this app</button>
      </div>
    </CommunityDialog>
  );
}
