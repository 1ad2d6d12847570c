import { GameArt } from './GameArt.jsx';
import { Icon } from './Icon.jsx';
import { memo } from 'react';
import { cardPartsOf, gameParts } from './gameParts.js';
import { useActions, useViewPart } from '../view/context.js';
import { useDisabledWhileBusy } from '../view/useDisabledWhileBusy.js';
import { primaryGameAction } from '../data/games.js';
import { factLine, pillText, quickPlayName } from '../data/gameLabels.js';

/** A game on a shelf; it renders again only when that game's own parts change. */
export const GameCard = memo(function GameCard({ game, small = false }) {
  const app = useViewPart((view) => gameParts(view, game.id), cardPartsOf);
  const actions = useActions();
  const { entry, running, prefs } = app;
  const selecting = app.selectionMode && !small;
  const pill = pillText(game, entry, running);
  const classes = ['game-card', small ? 'shelf-card' : '', selecting ? 'selectable-card' : ''].filter(Boolean).join(' ');
  const { chosen } = app;
  const action = primaryGameAction(game.id, entry);
  const play = () => (action.action === 'details' ? actions.openGame(game.id) : actions.launch(game.id));
  const quickPlay = useDisabledWhileBusy(!app.native || Boolean(running));
  return (
    <article className={classes}>
      {selecting ? (
        <label className="card-select">
          <input
            type="checkbox"
            aria-label={`Select ${game.title}`}
            checked={chosen}
            onChange={(event) =>
              actions.setSelectedIds((ids) => (event.target.checked ? [...ids, game.id] : ids.filter((id) => id !== game.id)))}
          />
          Select
        </label>
      ) : null}
      <button type="button" className="art-button" aria-label={`View ${game.title} · ${pill}`} onClick={() => actions.openGame(game.id)}>
        <GameArt game={game} cover={app.cover} />
        <span className={running ? 'status-pill running' : 'status-pill'}>{pill}</span>
      </button>
      <div className="card-copy">
        <div className="card-title">
          <button type="button" className="card-name" onClick={() => actions.openGame(game.id)}>
            <bdi>{game.title}</bdi>
          </button>
          <button
            type="button"
            className={prefs.favorite ? 'icon-button favourite selected' : 'icon-button favourite'}
            aria-pressed={prefs.favorite}
            aria-label={prefs.favorite ? `Unfavourite ${game.title}` : `Favourite ${game.title}`}
            onClick={() => actions.updatePreference(game.id, { favorite: !prefs.favorite })}
          >
            <Icon name="star" />
          </button>
        </div>
        <p className="card-kind">
          {game.original} · {game.kind}
        </p>
        <div className="card-bottom">
          <span className="card-fact">{factLine(game, entry, app.activity)}</span>
          {entry ? (
            <button
              type="button"
              className="quick-play"
              aria-label={quickPlayName(game.title, action, Boolean(running))}
              ref={quickPlay}
              onClick={play}
            >
              <Icon name={running ? 'clock' : action.icon} />
              <span>{running ? 'Running' : action.label}</span>
            </button>
          ) : (
            <button
              type="button"
              className={prefs.wishlist ? 'icon-button wish selected' : 'icon-button wish'}
              aria-pressed={prefs.wishlist}
              aria-label={prefs.wishlist ? `Remove ${game.title} from wishlist` : `Add ${game.title} to wishlist`}
              onClick={() => actions.updatePreference(game.id, { wishlist: !prefs.wishlist })}
            >
              <Icon name="heart" />
            </button>
          )}
        </div>
      </div>
    </article>
  );
});
