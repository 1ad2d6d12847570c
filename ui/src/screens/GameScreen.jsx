import { Button } from '../components/Button.jsx';
import { GameArt } from '../components/GameArt.jsx';
import { STATUS_LABELS, supportFor } from '../data/catalogue.js';
import { useApp } from '../shell/context.js';

/** The game page's opening: its scene art, title and facts, until the full detail view arrives. */
export function GameScreen({ gameId }) {
  const app = useApp();
  const game = app.games.find((row) => row.id === gameId);
  const support = supportFor(gameId);
  return (
    <section className="game-page">
      <Button secondary icon="back" onClick={app.backToShelf}>
        Back
      </Button>
      <div className="detail-hero">
        <GameArt game={game} covers={app.covers} hero />
        <div className="hero-shade" />
        <div className="hero-copy">
          <span className="eyebrow">
            {game.original} / {game.kind}
          </span>
          <h1>{game.title}</h1>
          <p>{game.developer || 'Your local installation'}</p>
        </div>
      </div>
      <div className="settings-card">
        <h2>About this project</h2>
        <p>{game.description}</p>
        <p className="muted">
          {STATUS_LABELS[game.status] || game.status} · {game.requirements}
        </p>
        <p className="inline-note">{support.notes}</p>
      </div>
    </section>
  );
}
