import { Icon } from '../../components/Icon.jsx';
import { formatMegabytes, isLauncherUpdateBusy, launcherUpdateMessage, updatePercentage } from '../../data/launcherUpdates.js';
import { formatDateTime } from '../screenLogic.js';

/** The tester self-update in Settings: version, the automatic switch, progress, notes and actions. */
export function LauncherUpdateCard({ view, error, working, onCheck, onAutomatic, onRestart }) {
  if (view?.channel !== 'testers') return null;
  const { status } = view;
  const ready = status === 'ready';
  const blocked = ready && view.restartBlocked ? String(view.restartBlocked) : '';
  const percent = updatePercentage(view);
  const alert = error || view.error || '';
  return (
    <section className="settings-card launcher-updates">
      <div className="update-heading">
        <div>
          <span className="eyebrow">DORVO TESTERS</span>
          <h2>Fresh builds. Your timing.</h2>
        </div>
        <span className="update-version">v{view.currentVersion}</span>
      </div>
      <p>
        Tester builds download automatically. Choose <strong>Restart to update</strong> to apply a ready build and reopen
        the app. Your library, settings and game files stay in place.
      </p>
      <label className="toggle-row">
        <span>
          <strong>Download tester updates automatically</strong>
          <small>Check when the app opens, then every 15 minutes while it is running. Offline mode pauses checks and downloads.</small>
        </span>
        <input type="checkbox" role="switch" checked={Boolean(view.automatic)} disabled={working || status === 'installing'}
          onChange={(event) => onAutomatic(event.target.checked)} />
      </label>
      <div className="update-state">
        <Icon name={ready || status === 'current' ? 'check' : 'download'} />
        <div>
          <p role="status">{launcherUpdateMessage(view)}</p>
          {view.checkedAt ? <small>Last checked {formatDateTime(view.checkedAt)}</small> : null}
          {status === 'downloading' ? (
            <div className="update-progress">
              {percent === null ? (
                <progress aria-label="Tester update download" max="100" />
              ) : (
                <progress aria-label="Tester update download" max="100" value={percent} />
              )}
              <span>
                {formatMegabytes(view.downloaded)}
                {percent === null ? ' downloaded' : ` of ${formatMegabytes(view.total)} · ${percent}%`}
              </span>
            </div>
          ) : null}
        </div>
      </div>
      {alert ? <p className="update-error" role="alert">{alert}</p> : null}
      {blocked ? <p className="update-blocked">{blocked}</p> : null}
      <div className="button-row">
        {ready ? (
          <button type="button" className="button" disabled={working || Boolean(blocked)} title={blocked || undefined} onClick={onRestart}>
            <Icon name="check" />
            <span>Restart to update</span>
          </button>
        ) : null}
        <button type="button" className="button secondary" disabled={working || isLauncherUpdateBusy(status) || view.offline === true}
          onClick={onCheck}>
          <Icon name="download" />
          <span>{status === 'error' ? 'Retry update' : 'Check for updates'}</span>
        </button>
      </div>
      {view.notes ? (
        <details className="update-notes">
          <summary>What’s in version {view.version}</summary>
          <p>{String(view.notes)}</p>
        </details>
      ) : null}
      <p className="update-trust">
        <Icon name="shield" />
        <span>Each update must pass the tester signing key and version checks. Windows publisher signing is still pending for this preview.</span>
      </p>
    </section>
  );
}
