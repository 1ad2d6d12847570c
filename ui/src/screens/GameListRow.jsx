import { Button } from '../components/Button.jsx';
import { GameArt } from '../components/GameArt.jsx';
import { Icon } from '../components/Icon.jsx';
import { memo } from 'react';
import { cardPartsOf, gameParts } from '../components/gameParts.js';
import { useActions, useViewPart } from '../view/context.js';
import { useDisabledWhileBusy } from '../view/useDisabledWhileBusy.js';
import { formatPlaytime } from '../data/format.js';
import { primaryGameAction, statusLabel } from './screenLogic.js';

/** One row of the library's list view. */
export const GameListRow = memo(function GameListRow({ game }) {
  const app = useViewPart((view) => gameParts(view, game.id), cardPartsOf);
  const actions = useActions();
  const { entry, running, prefs } = app;
  const action = primaryGameAction(game.id, entry);
  const open = () => actions.openGame(game.id);
  const command = useDisabledWhileBusy(!app.native || Boolean(running));
  return (
    <article>
      {app.selectionMode ? (
        <input
          type="checkbox"
          className="list-select"
          aria-label={`Select ${game.title}`}
          checked={app.chosen}
          onChange={(event) =>
            actions.setSelectedIds((ids) => (event.target.checked ? [...ids, game.id] : ids.filter((id) => id !== game.id)))}
        />
      ) : null}
      <button type="button" className="list-art" aria-label={`View ${game.title}`} onClick={open}>
        <GameArt game={game} cover={app.cover} />
      </button>
      <button type="button" className="list-title" onClick={open}>
        <strong><bdi>{game.title}</bdi></strong>
        <span>
          {game.original} · {game.kind}
        </span>
      </button>
      <span className="list-time">
        {entry ? formatPlaytime(app.activity.totalSeconds || 0) : statusLabel(game.status)}
      </span>
      <button
        type="button"
        className={prefs.favorite ? 'icon-button selected' : 'icon-button'}
        aria-pressed={prefs.favorite}
        aria-label={prefs.favorite ? `Unfavourite ${game.title}` : `Favourite ${game.title}`}
        onClick={() => actions.updatePreference(game.id, { favorite: !prefs.favorite })}
      >
        <Icon name="star" />
      </button>
      {entry ? (
        <Button
          secondary
          icon={action.icon}
          ref={command}
          onClick={() => (action.action === 'details' ? open() : actions.launch(game.id))}
        >
          {running ? 'Running' : action.label}
        </Button>
      ) : (
        <button type="button" className="text-button" onClick={open}>
          View project <Icon name="arrow" />
        </button>
      )}
    </article>
  );
});
