import { Icon } from './Icon.jsx';
import { GameCard } from './GameCard.jsx';
import { useActions } from '../view/context.js';

export function GameShelf({ title, items, subtitle, targetCollection }) {
  const actions = useActions();
  if (!items.length) return null;
  return (
    <section className="shelf">
      <div className="section-heading">
        <div>
          <span className="eyebrow">{subtitle}</span>
          <h2>{title}</h2>
        </div>
        <button
          type="button"
          className="text-button"
          onClick={() => (targetCollection ? actions.nav('collection', targetCollection) : actions.nav('library'))}
        >
          {targetCollection ? 'View collection' : 'View library'} <Icon name="arrow" />
        </button>
      </div>
      <div className="game-grid shelf-grid">
        {items.map((game) => (
          <GameCard key={game.id} game={game} small />
        ))}
      </div>
    </section>
  );
}
