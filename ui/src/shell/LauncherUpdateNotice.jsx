import { Icon } from '../components/Icon.jsx';
import { launcherUpdateMessage } from '../data/launcherUpdates.js';

const NOTICE_STATUSES = new Set(['ready', 'downloading', 'error', 'installing']);

/** The banner under the top bar while a tester build downloads, waits, failed or installs. */
export function LauncherUpdateNotice({ view, working, onRestart, onDetails }) {
  if (view?.channel !== 'testers' || !NOTICE_STATUSES.has(view.status)) return null;
  const ready = view.status === 'ready';
  const blocked = ready && view.restartBlocked ? String(view.restartBlocked) : '';
  return (
    <aside className={`app-update-notice app-update-${view.status}`} aria-label="Tester app update">
      <Icon name={ready ? 'check' : 'download'} />
      <div className="app-update-copy">
        <strong>{ready ? 'A fresh build is ready.' : 'Tester app update'}</strong>
        <span>{launcherUpdateMessage(view)}</span>
        {blocked ? <span className="app-update-blocked">{blocked}</span> : null}
      </div>
      {ready ? (
        <button type="button" className="button" disabled={working || Boolean(blocked)} title={blocked || undefined} onClick={onRestart}>
          <span>Restart to update</span>
        </button>
      ) : null}
      <button type="button" className="text-button" onClick={onDetails}>Update details</button>
    </aside>
  );
}
