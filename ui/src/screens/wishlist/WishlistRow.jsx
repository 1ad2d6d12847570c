import { useEffect, useRef, useState } from 'react';
import { GameArt } from '../../components/GameArt.jsx';
import { DragHandle } from '../../components/DragHandle.jsx';
import { STATUS_LABELS } from '../../data/catalogue.js';
import { addedText, typedRank } from './wishlistLogic.js';

/** One ranked project: its priority controls, picture, facts and actions. */
export function WishlistRow({ game, rank, total, busy, ordering, covers, openGame, move, remove, dragged, setDragged, addedAt }) {
  const [typed, setTyped] = useState(String(rank));
  const field = useRef(null);
  useEffect(() => setTyped(String(rank)), [rank]);
  const movable = ordering && !busy;
  const submit = async (event) => {
    event.preventDefault();
    const to = typedRank(typed, total);
    if (movable && to !== null) await move(game.id, to);
    field.current?.focus({ preventScroll: true });
  };
  return (
    <li
      className={dragged === game.id ? 'wishlist-row is-dragged' : 'wishlist-row'}
      onDragOver={(event) => {
        if (dragged) event.preventDefault();
      }}
      onDrop={(event) => {
        event.preventDefault();
        const source = dragged;
        setDragged('');
        if (source && source !== game.id && ordering) move(source, rank);
      }}
    >
      <form className="wishlist-priority" onSubmit={submit}>
        <DragHandle id={game.id} label={`Drag ${game.title} to reorder`} title="Drag to reorder" enabled={movable}
          setDragged={setDragged} />
        <input
          ref={field}
          type="number"
          name="rank"
          aria-label={`Priority for ${game.title}`}
          min={1}
          max={total}
          step={1}
          value={typed}
          readOnly={busy}
          disabled={!ordering}
          onChange={(event) => setTyped(event.target.value)}
        />
        <button type="submit" className="wishlist-set" aria-label={`Set priority for ${game.title}`} disabled={!movable}>
          Set
        </button>
      </form>
      <button type="button" className="wishlist-art" aria-label={`View ${game.title}`} onClick={() => openGame(game.id)}>
        <GameArt game={game} cover={covers?.[game.id]} />
      </button>
      <div className="wishlist-copy">
        <button type="button" className="wishlist-title" onClick={() => openGame(game.id)}><bdi>{game.title}</bdi></button>
        <p>{game.original} · {game.kind}</p>
        <p className="wishlist-meta">
          <span className={game.status === 'available' ? 'journey-status available' : 'journey-status'}>
            {STATUS_LABELS[game.status] || 'Community project'}
          </span>
          <span>{addedText(addedAt)}</span>
        </p>
      </div>
      <div className="wishlist-actions">
        <span className="wishlist-arrows">
          <button type="button" aria-label={`Move ${game.title} up`} disabled={!movable || rank === 1} onClick={() => move(game.id, rank - 1)}>
            ↑
          </button>
          <button type="button" aria-label={`Move ${game.title} down`} disabled={!movable || rank === total} onClick={() => move(game.id, rank + 1)}>
            ↓
          </button>
        </span>
        <button type="button" className="text-button" aria-label={`Remove ${game.title} from wishlist`} disabled={busy} onClick={() => remove(game)}>
          Remove
        </button>
      </div>
    </li>
  );
}
