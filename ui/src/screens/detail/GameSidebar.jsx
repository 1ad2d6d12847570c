import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { BacklogOptions } from '../../data/catalogue.js';
import { formatPlaytime } from '../../data/format.js';
import { formatDateTime } from '../screenLogic.js';
import { TagsEditor } from './TagsEditor.jsx';
import { failureText, invoke } from '../../host/bridge.js';
import { heldWhileBusy } from '../../components/heldWhileBusy.js';

const TOGGLES = [
  { field: 'favorite', icon: 'star', on: 'Favourited', off: 'Add to favourites', check: true },
  { field: 'wishlist', icon: 'heart', on: 'On your wishlist', off: 'Add to wishlist', check: true },
  { field: 'pinned', icon: 'grid', on: 'Pinned to home', off: 'Pin to home' },
  { field: 'ignored', icon: 'eye', on: 'Ignored in discovery', off: 'Ignore in discovery', check: true, catalogue: true },
  { field: 'followed', icon: 'compass', on: 'Following project', off: 'Follow project updates', check: true, catalogue: true },
];

/** The detail view's side column: personal organisation of one game. */
export function GameSidebar({ game }) {
  const app = useViewPart((view) => ({
    prefs: view.gamePrefs(game.id),
    // Of the game's activity the column shows only the last session.
    session: view.activity(game.id).sessions?.[0],
    manual: view.prefs.collections.filter((c) => !c.rules),
    native: view.native,
    busy: view.busy,
  }));
  const actions = useActions();
  const { prefs, session, manual } = app;
  const toggle = (field) => actions.updatePreference(game.id, { [field]: !prefs[field] });
  const chooseCover = async () => {
    await actions.mutate('choose_cover', { gameId: game.id });
    // The cover map follows the core whether or not a picture was chosen.
    if (!app.native) return;
    try {
      const covers = await invoke('local_covers');
      if (covers && typeof covers === 'object') actions.setCovers(covers);
    } catch (failure) {
      actions.setError(failureText(failure));
    }
  };
  const resetCover = async () => {
    if (!(await actions.updatePreference(game.id, { cover: null }))) return;
    actions.setCovers((previous) => {
      const { [game.id]: _dropped, ...rest } = previous || {};
      return rest;
    });
  };
  return (
    <aside className="game-sidebar">
      <div className="organisation">
        <span className="eyebrow">MAKE IT YOURS</span>
        {TOGGLES.filter((t) => !(t.catalogue && game.custom)).map((t) => (
          <button
            key={t.field}
            type="button"
            aria-pressed={prefs[t.field]}
            className={prefs[t.field] ? 'organise-toggle pressed' : 'organise-toggle'}
            {...heldWhileBusy(t.catalogue && Boolean(app.busy), { onClick: () => toggle(t.field) })}
          >
            <Icon name={t.icon} />
            <span>{prefs[t.field] ? t.on : t.off}</span>
            {t.check && prefs[t.field] ? <Icon name="check" /> : null}
          </button>
        ))}
        <label className="backlog-select">
          <span>Backlog status</span>
          <select value={prefs.backlog} onChange={(event) => actions.updatePreference(game.id, { backlog: event.target.value })}>
            {BacklogOptions.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <TagsEditor key={game.id} game={game} />
        <div className="collection-checks">
          <span className="side-label">Collections</span>
          {manual.length ? (
            manual.map((collection) => (
              <label key={collection.id}>
                <input
                  type="checkbox"
                  checked={prefs.collections.includes(collection.id)}
                  onChange={(event) =>
                    actions.updatePreference(game.id, {
                      collections: event.target.checked
                        ? [...prefs.collections, collection.id]
                        : prefs.collections.filter((id) => id !== collection.id),
                    })}
                />
                <span className={`collection-dot ${collection.color || 'mint'}`} />
                <span>{collection.name}</span>
              </label>
            ))
          ) : (
            <button type="button" className="text-button" onClick={() => actions.setDialog({ kind: 'collection' })}>
              <Icon name="plus" /> Create a manual collection
            </button>
          )}
        </div>
        <div className="artwork-place">
          <button type="button" className="organise-toggle" disabled={!app.native || Boolean(app.busy)} onClick={chooseCover}>
            <Icon name="eye" />
            <span>Choose local artwork</span>
          </button>
          {prefs.cover ? (
            <button type="button" className="organise-toggle" onClick={resetCover}>
              <Icon name="close" />
              <span>Reset artwork</span>
            </button>
          ) : null}
        </div>
        <button type="button" aria-pressed={prefs.hidden} className="organise-toggle" onClick={() => toggle('hidden')}>
          <Icon name="eye" />
          <span>{prefs.hidden ? 'Unhide game' : 'Hide from shelves'}</span>
        </button>
      </div>
      {session ? (
        <div className="session-summary">
          <span className="eyebrow">LAST SESSION</span>
          <strong>{formatPlaytime(session.seconds || 0)}</strong>
          <span>{formatDateTime(session.startedAt)}</span>
          <small>Tracks the selected process while the launcher is open. Child launchers and gameplay cannot be distinguished.</small>
        </div>
      ) : null}
    </aside>
  );
}
