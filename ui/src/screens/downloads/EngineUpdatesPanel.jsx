import { Button } from '../../components/Button.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { useDisabledWhileBusy } from '../../view/useDisabledWhileBusy.js';
import { engineRows, hasActiveJob, libraryCheckNotice, queuedUpdatesNotice, updatesHeading } from '../../data/downloads.js';
import { EngineUpdateRow } from './EngineUpdateRow.jsx';

/**
 * The installed managed engines with a newer reviewed package, and those whose release needs
 * review. Of the runner's busy mark it reads only whether the library check runs, for its
 * button's label; the mark reaches its buttons and its rows' without a render.
 */
export function EngineUpdatesPanel({ compact = false }) {
  const app = useViewPart((view) => {
    const rows = engineRows(view.state);
    // The games whose update waits for a running game or a download to end.
    const held = rows.updates
      .map(({ entry }) => entry.gameId)
      .filter((id) => Boolean(view.running(id)) || hasActiveJob(view.state.downloads, id));
    return {
      rows, held, offline: Boolean(view.settings?.offline), native: view.native, checking: view.busy === 'check_all_updates',
    };
  });
  const { mutate, setNotice, confirm, nav } = useActions();
  const { rows, offline } = app;
  const off = !app.native || offline;
  const checkButton = useDisabledWhileBusy(off);
  const updateAllButton = useDisabledWhileBusy(off);
  if (!rows.managed) return null;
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
          nav('downloads');
          setNotice(queuedUpdatesNotice(reply));
        }
      },
      'Queue updates',
    );
  const list = [
    ...rows.updates.map(({ entry, release }) => (
      <EngineUpdateRow
        key={`u:${entry.gameId}`}
        entry={entry}
        release={release}
        held={off || app.held.includes(entry.gameId)}
      />
    )),
    ...rows.reviews.map(({ entry }) => <EngineUpdateRow key={`r:${entry.gameId}`} entry={entry} />),
  ];
  return (
    <section className={compact ? 'updates-panel compact-updates' : 'updates-panel'} aria-label="Engine updates">
      <div className="updates-head">
        <div>
          <span className="eyebrow">YOUR INSTALLED ENGINES</span>
          <h2>{updatesHeading(rows, compact)}</h2>
        </div>
        <div className="button-row">
          <Button secondary icon="download" ref={checkButton} onClick={check}>
            {app.checking ? 'Checking…' : 'Check library updates'}
          </Button>
          {rows.updates.length ? (
            <Button icon="download" ref={updateAllButton} onClick={updateAll}>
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
