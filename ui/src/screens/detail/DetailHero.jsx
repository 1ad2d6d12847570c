import { GameArt } from '../../components/GameArt.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { backPlace } from '../screenTable.js';

/** The way back to the shelf the game was opened from. */
export function DetailBackLink() {
  const place = useViewPart((view) => backPlace(view.screen, view.collection, view.prefs.collections));
  const { backToShelf } = useActions();
  return (
    <button type="button" className="text-button back-link" onClick={backToShelf}>
      <Icon name="back" /> Back to {place}
    </button>
  );
}

/** The game's picture with its title over it. */
export function DetailHero({ game }) {
  const covers = useViewPart((view) => view.covers);
  return (
    <div className="detail-hero">
      <GameArt game={game} cover={covers?.[game.id]} hero />
      <div className="hero-shade" />
      <div className="detail-heading">
        <span className="eyebrow">
          {game.original} / {game.kind}
        </span>
        <h1><bdi>{game.title}</bdi></h1>
        <p>{game.developer || 'Your local installation'}</p>
      </div>
    </div>
  );
}
