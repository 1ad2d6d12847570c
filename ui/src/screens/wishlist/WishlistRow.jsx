import { useCallback, useEffect, useRef, useState } from 'react';
import { GameArt } from '../../components/GameArt.jsx';
import { DragHandle } from '../../components/DragHandle.jsx';
import { STATUS_LABELS } from '../../data/catalogue.js';
import { heldWhileBusy } from '../../components/heldWhileBusy.js';
import { addedText, typedRank } from './wishlistLogic.js';

/**
 * One ranked project: its priority controls, picture, facts and actions. `controlRef(name)` keeps
 * the row's number field ("field"), arrows ("up", "down") and "remove" button for the page, which
 * gives them the focus back once a move or a removal has rendered. While a command runs they are held, not disabled,
 * so the one pressed keeps the focus.
 */
export function WishlistRow({
  game, rank, total, busy, ordering, covers, openGame, move, remove, dragged, setDragged, addedAt, controlRef,
}) {
  const [typed, setTyped] = useState(String(rank));
  const field = useRef(null);
  const keptField = controlRef('field');
  const fieldRef = useCallback((node) => {
    field.current = node;
    keptField(node);
  }, [keptField]);
  useEffect(() => setTyped(String(rank)), [rank]);
  const movable = ordering && !busy;
  const submit = async (event) => {
    event.preventDefault();
    const to = typedRank(typed, total);
    // The field takes the focus at once: "Set" waits disabled while the move runs.
    field.current?.focus({ preventScroll: true });
    if (movable && to !== null) await move(game.id, to, 'field');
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
          ref={fieldRef}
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
          <button type="button" ref={controlRef('up')} aria-label={`Move ${game.title} up`} disabled={!ordering || rank === 1}
            {...heldWhileBusy(busy, { onClick: () => move(game.id, rank - 1, 'up') })}>
            ↑
          </button>
          <button type="button" ref={controlRef('down')} aria-label={`Move ${game.title} down`}
            disabled={!ordering || rank === total} {...heldWhileBusy(busy, { onClick: () => move(game.id, rank + 1, 'down') })}>
            ↓
          </button>
        </span>
        <button type="button" ref={controlRef('remove')} className="text-button" aria-label={`Remove ${game.title} from wishlist`}
          {...heldWhileBusy(busy, { onClick: () => remove(game) })}>
          Remove
        </button>
      </div>
    </li>
  );
}
