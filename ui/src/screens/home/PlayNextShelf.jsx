import { Button } from '../../components/Button.jsx';
import { GameArt } from '../../components/GameArt.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { playNextCandidates, surprisePick } from './homeLogic.js';

/** A suggestion from the installed backlog; `random` picks for "Surprise me". */
export function PlayNextShelf({ random = Math.random }) {
  const app = useViewPart((view) => {
    const candidates = playNextCandidates(view.games, view.state);
    const launches = Object.fromEntries(candidates.slice(0, 3).map((game) => [game.id, view.activity(game.id).launches || 0]));
    return { candidates, launches, covers: view.covers };
  });
  const { openGame } = useActions();
  const { candidates } = app;
  if (!candidates.length) return null;
  return (
    <section className="play-next">
      <div className="section-heading">
        <div>
          <span className="eyebrow">ALREADY ON YOUR SHELF</span>
          <h2>Something worth starting.</h2>
        </div>
        <Button secondary icon="compass" onClick={() => openGame(surprisePick(candidates, random).id)}>
          Surprise me
        </Button>
      </div>
      <div className="next-cards">
        {candidates.slice(0, 3).map((game) => (
          <button key={game.id} type="button" onClick={() => openGame(game.id)}>
            <GameArt game={game} cover={app.covers?.[game.id]} />
            <span>
              <strong><bdi>{game.title}</bdi></strong>
              <small>{app.launches[game.id] > 0 ? 'A world to return to' : 'A fresh start · never launched here'}</small>
            </span>
            <Icon name="arrow" />
          </button>
        ))}
      </div>
      <p className="feature-footnote">
        Pinned games first, then the longest since you played. Completed, on-hold and setup-only projects are left out.
        Surprise me opens a game’s page.
      </p>
    </section>
  );
}
