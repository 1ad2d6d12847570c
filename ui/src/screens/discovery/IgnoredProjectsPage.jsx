import { useState } from 'react';
import { PageTitle } from '../../components/PageTitle.jsx';
import { Button } from '../../components/Button.jsx';
import { GameArt } from '../../components/GameArt.jsx';
import { IconEmptyState } from '../../components/IconEmptyState.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { plural } from '../collections/collectionLogic.js';

/** The projects kept out of discovery, each with a way back in. */
export function IgnoredProjectsPage() {
  const app = useViewPart((view) => ({
    ignored: view.games.filter((game) => view.gamePrefs(game.id).ignored),
    query: view.query,
    busy: view.busy,
    covers: view.covers,
  }));
  const actions = useActions();
  const [announcement, setAnnouncement] = useState('');
  const { ignored } = app;
  const needle = app.query.trim().toLowerCase();
  const shown = ignored.filter((game) => String(game.title).toLowerCase().includes(needle));
  const restore = async (game) => {
    if (await actions.updatePreference(game.id, { ignored: false })) {
      setAnnouncement(`${game.title} can appear in discovery again.`);
    }
  };
  return (
    <section className="ignored-projects">
      <PageTitle
        eyebrow="DISCOVERY PREFERENCES"
        title={<>A little <em>less noise.</em></>}
        action={<Button secondary icon="back" onClick={() => actions.nav('discover')}>Back to discovery</Button>}
      >
        Ignored projects stay out of discovery suggestions. Your library, wishlist, notes and progress remain available,
        and a direct search can still find them.
      </PageTitle>
      <p className="sr-only" role="status">{announcement}</p>
      <div className="ignored-heading">
        <strong>{plural(ignored.length, 'ignored project', 'ignored projects')}</strong>
        <span>Hidden games have their own shelf in Settings.</span>
      </div>
      {shown.length ? (
        <div className="ignored-list">
          {shown.map((game) => (
            <article key={game.id}>
              <button type="button" className="wishlist-art" aria-label={`View ${game.title}`} onClick={() => actions.openGame(game.id)}>
                <GameArt game={game} cover={app.covers?.[game.id]} />
              </button>
              <div className="wishlist-copy">
                <h2>
                  <button type="button" className="wishlist-title" onClick={() => actions.openGame(game.id)}><bdi>{game.title}</bdi></button>
                </h2>
                <p>{game.original} · {game.kind}</p>
              </div>
              <Button
                secondary
                aria-label={`Stop ignoring ${game.title}`}
                disabled={Boolean(app.busy)}
                onClick={() => restore(game)}
              >
                Show in discovery
              </Button>
            </article>
          ))}
        </div>
      ) : (
        <IconEmptyState
          icon="eye"
          title={ignored.length ? 'No ignored projects match.' : 'Nothing is off your radar.'}
          action={<Button secondary icon="arrow" onClick={() => actions.nav('discover')}>Explore projects</Button>}
        >
          {ignored.length
            ? 'Try a different game title.'
            : 'Use Ignore on a project page whenever you want fewer suggestions like that project.'}
        </IconEmptyState>
      )}
    </section>
  );
}
