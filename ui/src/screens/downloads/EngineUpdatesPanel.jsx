import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import {
  engineRows, firstManagedAsset, hasActiveJob, libraryCheckNotice, queuedUpdatesNotice, updateLine, updatesHeading,
} from '../../data/downloads.js';

/** The installed managed engines with a newer reviewed package, and those whose release needs review. */
export function EngineUpdatesPanel({ compact = false }) {
  const app = useViewPart((view) => {
    const rows = engineRows(view.state);
    // The games whose update waits for a running game or a download to end.
    const held = rows.updates
      .map(({ entry }) => entry.gameId)
      .filter((id) => Boolean(view.running(id)) || hasActiveJob(view.state.downloads, id));
    return { rows, held, offline: Boolean(view.settings?.offline), native: view.native, busy: view.busy };
  });
  const { mutate, setNotice, confirm, openGame, nav } = useActions();
  const { rows } = app;
  if (!rows.managed) return null;
  const { offline } = app;
  const enabled = app.native && !offline && !app.busy;
  const check = async () => {
    const summary = await mutate('check_all_updates');
    if (summary && typeof summary === 'object') setNotice(libraryCheckNotice(summary));
  };
  const updateAll = () =>
    confirm(
      'Queue all available engine updates?',
      `${rows.updates.length} updates will be added to the queue. Running games and existing downloads are skipped. Previous versions and user files are kept. Original game data is not downloaded.`,
      async () => {
        const reply = await mutate('queue_updates');
        if (reply && typeof reply === 'object') {
          setNotice(queuedUpdatesNotice(reply));
          nav('downloads');
        }
      },
      'Queue updates',
    );
  const title = (entry) => (
    <button type="button" className="text-button" onClick={() => openGame(entry.gameId)}>
      <bdi>{entry.title}</bdi> <Icon name="arrow" />
    </button>
  );
  const list = [
    ...rows.updates.map(({ entry, release }) => (
      <div className="update-row" key={`u:${entry.gameId}`}>
        {title(entry)}
        <span>{updateLine(entry, release)}</span>
        <Button
          secondary
          disabled={!enabled || app.held.includes(entry.gameId)}
          onClick={() => mutate('queue_install', { gameId: entry.gameId, assetId: firstManagedAsset(release)?.id })}
        >
          Queue update
        </Button>
      </div>
    )),
    ...rows.reviews.map(({ entry }) => (
      <div className="update-row" key={`r:${entry.gameId}`}>
        {title(entry)}
        <span>New release · compatible package review needed</span>
      </div>
    )),
  ];
  return (
    <section className={compact ? 'updates-panel compact-updates' : 'updates-panel'} aria-label="Engine updates">
      <div className="updates-head">
        <div>
          <span className="eyebrow">YOUR INSTALLED ENGINES</span>
          <h2>{updatesHeading(rows, compact)}</h2>
        </div>
        <div className="button-row">
          <Button secondary icon="download" disabled={!enabled} onClick={check}>
            {app.busy === 'check_all_updates' ? 'Checking…' : 'Check library updates'}
          </Button>
          {rows.updates.length ? (
            <Button icon="download" disabled={!enabled} onClick={updateAll}>
              Update all
            </Button>
          ) : null}
        </div>
      </div>
      {compact && list.length ? (
        <details className="compact-update-details">
          <summary>Review available updates</summary>
          {list}
        </details>
      ) : (
        list
      )}
      {offline ? <p className="muted">Cached results are shown. Enable online features to check or download updates.</p> : null}
    </section>
  );
}
