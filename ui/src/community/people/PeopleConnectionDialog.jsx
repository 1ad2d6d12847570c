// Connects profile access with a one-time code from the People page of the website.
import { invoke, failureText } from '../../host/bridge.js';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { ConnectionCodeForm } from '../kit/ConnectionCodeForm.jsx';

export const COLLECTION_ONLY =
  'This code only grants collection access. Create a new code on the People page with profile access selected.';

export function PeopleConnectionDialog({ code, setCode, connecting, setConnecting, error, setError, request, native, offline,
  onClose, onConnected }) {
  const connect = async (trimmed) => {
    setConnecting(true);
    setError('');
    try {
      await invoke('collectible_request', { action: 'connect', data: { code: trimmed } });
      const snapshot = await request('snapshot');
      if (snapshot?.needsCommunityGrant) throw new Error(COLLECTION_ONLY);
      setCode('');
      onConnected();
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : failureText(failure));
    } finally {
      setConnecting(false);
    }
  };
  const openPortal = () => {
    setError('');
    invoke('open_people_portal', {}).catch((failure) => setError(failureText(failure)));
  };
  return (
    <CommunityDialog title="Connect profile access" onClose={onClose} canClose={!connecting}>
      <p>
        Open your signed-in People page, choose “Connect profile to Dorvo”, and allow profile access. Paste the one-time
        code below. Your connection lasts up to eight hours, stays in memory and clears when the app closes.
      </p>
      <button type="button" className="people-button secondary" disabled={!native || offline || connecting} onClick={openPortal}>
        Open profile account ↗
      </button>
      <ConnectionCodeForm code={code} onCode={setCode} onSubmit={connect} onCancel={onClose} running={connecting}
        disabled={!native || offline} />
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
    </CommunityDialog>
  );
}
