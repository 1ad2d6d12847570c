import { formatDateTime } from '../screenLogic.js';

/** Where a series' progress comes from: the reader's status, the bound folder and its three tools. */
export function ProgressSourceCard({ series, tracking, working, onChoose, onCheck, onReset }) {
  const { native, installed, status, source, scanning } = tracking;
  const idle = native && !working && !scanning;
  const statusLine =
    status?.message || (installed ? 'Checking the game’s save locations…' : 'Choose this game’s save folder to start automatic tracking.');
  return (
    <section className="progress-source-card">
      <div className="progress-source-copy">
        {series.adapter ? (
          <>
            <span className="collect-eyebrow">READ-ONLY GAME PROGRESS</span>
            <h3>Your game does the unlocking.</h3>
            <p role="status">{statusLine}</p>
          </>
        ) : (
          <>
            <span className="collect-eyebrow">COVERAGE</span>
            <h3>This reader is still to come.</h3>
            <p>{series.supportNote || 'This project does not have a reviewed game-progress reader yet.'}</p>
          </>
        )}
        {source ? (
          <p className="progress-source-path" title={source}>
            Save folder: <code>{source}</code>
          </p>
        ) : null}
        {status?.checkedAt > 0 ? (
          <p className="progress-source-checked">
            Last checked <time dateTime={new Date(status.checkedAt).toISOString()}>{formatDateTime(status.checkedAt)}</time>
          </p>
        ) : null}
      </div>
      {series.adapter ? (
        <div className="progress-source-actions">
          <button type="button" className="collect-button secondary" disabled={!idle} onClick={onChoose}>
            Choose save folder
          </button>
          <button type="button" className="collect-button" disabled={!idle || !(installed || source)} onClick={onCheck}>
            {scanning ? 'Checking…' : 'Check progress now'}
          </button>
          {source ? (
            <button type="button" className="collect-button secondary" disabled={working || scanning} onClick={onReset}>
              Use default locations
            </button>
          ) : null}
        </div>
      ) : null}
    </section>
  );
}
