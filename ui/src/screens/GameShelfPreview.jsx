import { GameArt } from '../components/GameArt.jsx';
import { STATUS_LABELS } from '../data/catalogue.js';
import { useApp } from '../shell/context.js';

/** A simple card grid used until the full game card and shelf arrive. */
export function GameShelfPreview({ title, eyebrow, games }) {
  const app = useApp();
  if (!games.length) return null;
  return (
    <section className="game-shelf">
      {title ? (
        <div className="section-heading">
          <div>
            {eyebrow ? <span className="eyebrow">{eyebrow}</span> : null}
            <h2>{title}</h2>
          </div>
        </div>
      ) : null}
      <div className="game-grid">
        {games.map((game) => (
          <article key={game.id} className="game-card">
            <button type="button" className="card-art" aria-label={`View ${game.title}`} onClick={() => app.openGame(game.id)}>
              <GameArt game={game} covers={app.covers} />
            </button>
            <div className="card-body">
              <span className="card-meta">{game.original} · {STATUS_LABELS[game.status] || game.status}</span>
              <h3>{game.title}</h3>
              {game.genre ? <span className="card-genre">{game.genre}</span> : null}
            </div>
          </article>
        ))}
      </div>
    </section>
  );
}
