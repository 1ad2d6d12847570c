import { useRef, useState } from 'react';
import { PageTitle } from '../../components/PageTitle.jsx';
import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { IconEmptyState } from '../../components/IconEmptyState.jsx';
import { SelectField } from '../../components/SelectField.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { useControlRefs, useFocusKeeper } from '../../view/useFocusKeeper.js';
import { heldWhileBusy } from '../../components/heldWhileBusy.js';
import { WishlistRow } from './WishlistRow.jsx';
import { useWishlistCommands } from './useWishlistCommands.js';
import {
  WISHLIST_SORTS, WISHLIST_STATUSES, rankedWishlist, restoreRank, visibleWishlist,
} from './wishlistLogic.js';

/** The ranked shortlist: reorder by drag, arrows or a typed rank; undo the latest removal. */
export function WishlistPage() {
  const app = useViewPart((view) => ({
    ...rankedWishlist(view.games, view.state),
    query: view.query,
    busy: Boolean(view.busy),
    covers: view.covers,
  }));
  const actions = useActions();
  const { rank: rankWishlist, restore } = useWishlistCommands();
  const [sort, setSort] = useState('rank');
  const [status, setStatus] = useState('all');
  const [dragged, setDragged] = useState('');
  const [undo, setUndo] = useState(null);
  const [announcement, setAnnouncement] = useState('');
  const { rows, total, busy } = app;
  const visible = visibleWishlist(rows, { query: app.query, status, sort });
  const controls = useControlRefs();
  const focus = useFocusKeeper();
  const heading = useRef(null);
  // A control that moves its row or leaves it disabled keeps the focus in its row; a removed row
  // hands it to the next row's same control, else the previous row's, else the list's heading.
  // `command` shows its outcome before the keeper's last look.
  const keepFocus = async (candidates, command) => {
    focus.keep(candidates);
    try {
      return await command();
    } finally {
      focus.settle();
    }
  };

  const move = async (gameId, to, pressed = '') => {
    if (busy) return;
    const game = rows.find((row) => row.game.id === gameId)?.game;
    const command = async () => {
      if (await rankWishlist(gameId, to)) setAnnouncement(`${game?.title || gameId} moved to priority ${to}.`);
    };
    if (!pressed) return command();
    // An arrow left disabled at either end hands the focus to the other one.
    const other = { up: 'down', down: 'up' }[pressed];
    return keepFocus(() => [controls.get(gameId, pressed), other && controls.get(gameId, other)], command);
  };
  const remove = async (game) => {
    if (busy) return;
    const row = rows.find((item) => item.game.id === game.id);
    const record = { game, rank: row?.rank || total, addedAt: row?.addedAt || 0 };
    const at = visible.findIndex((item) => item.game.id === game.id);
    const next = visible[at + 1]?.game.id;
    const previous = at > 0 ? visible[at - 1].game.id : undefined;
    await keepFocus(() => [controls.get(next, 'remove'), controls.get(previous, 'remove'), heading.current], async () => {
      if (!(await actions.updatePreference(game.id, { wishlist: false }))) return;
      setUndo(record);
      setAnnouncement(`${game.title} removed from your wishlist.`);
    });
  };
  const undoRemoval = async () => {
    if (!undo) return;
    await keepFocus(() => [controls.get(undo.game.id, 'remove'), heading.current], async () => {
      if (!(await restore(undo.game.id, restoreRank(undo.rank, total), undo.addedAt))) return;
      setAnnouncement(`${undo.game.title} restored to your wishlist.`);
      setUndo(null);
    });
  };
  const dismissUndo = () => keepFocus(() => [heading.current], async () => setUndo(null));

  return (
    <section className="wishlist">
      <PageTitle
        headingRef={heading}
        eyebrow="NEXT ON YOUR LIST"
        title={<>Your <em>wishlist.</em></>}
        action={<span className="journey-count">{total} saved</span>}
      >
        Put the projects you care about first. Drag a row, use the arrows, or enter its priority.
      </PageTitle>
      <div className="journey-toolbar">
        <SelectField label="Sort wishlist" value={sort} onChange={setSort} options={WISHLIST_SORTS} />
        <SelectField label="Project status" value={status} onChange={setStatus} options={WISHLIST_STATUSES} />
        <span className="journey-visible">{visible.length} of {total} projects</span>
      </div>
      <p className="sr-only" role="status">{announcement}</p>
      {undo ? (
        <div className="wishlist-undo" role="region" aria-label="Wishlist removal">
          <span>Removed {undo.game.title}</span>
          <button type="button" className="text-button" {...heldWhileBusy(busy, { onClick: undoRemoval })}>Undo removal</button>
          <button type="button" className="icon-button" aria-label="Dismiss removal" onClick={dismissUndo}>
            <Icon name="close" />
          </button>
        </div>
      ) : null}
      {visible.length ? (
        <ol className="wishlist-list" aria-label="Wishlist in priority order">
          {visible.map((row) => (
            <WishlistRow
              key={row.game.id}
              game={row.game}
              rank={row.rank}
              total={total}
              busy={busy}
              ordering={sort === 'rank'}
              covers={app.covers}
              openGame={actions.openGame}
              move={move}
              remove={remove}
              dragged={dragged}
              setDragged={setDragged}
              addedAt={row.addedAt}
              controlRef={(name) => controls.ref(row.game.id, name)}
            />
          ))}
        </ol>
      ) : (
        <IconEmptyState
          icon="heart"
          title={rows.length ? 'Nothing on your wishlist matches.' : 'Keep the good ones close.'}
          action={<Button secondary icon="compass" onClick={() => actions.nav('discover')}>Explore the catalogue</Button>}
        >
          {rows.length
            ? 'Try a different status or clear your search.'
            : 'Add a project with its heart button, then put your favourites first.'}
        </IconEmptyState>
      )}
      <p className="journey-footnote">
        <Icon name="shield" />
        Your shortlist and priorities stay on this computer. No prices or release dates are estimated.
      </p>
    </section>
  );
}
