import { Icon } from '../components/Icon.jsx';
import { Button } from '../components/Button.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { useActions, useView } from '../view/context.js';
import { filterGames } from '../data/games.js';
import { FEATURED_IDS } from './screenLogic.js';
import { PlayNextShelf } from './home/PlayNextShelf.jsx';
import { chosenHomeShelves } from './home/homeLogic.js';

/** The user's chosen home shelves, in their order; an empty shelf stays out of sight. */
export function HomeShelves({ Card, Shelf, recent, pinned }) {
  const app = useView();
  const actions = useActions();
  const chosen = chosenHomeShelves(app.settings);
  if (!chosen.length) {
    return (
      <EmptyState
        title="Make room for your kind of home."
        action={
          <Button secondary icon="grid" onClick={() => actions.setDialog({ kind: 'home-shelves' })}>
            Choose home shelves
          </Button>
        }
      >
        Add recent games, pinned picks or one of your own collections.
      </EmptyState>
    );
  }
  return chosen.map((id) => {
    if (id === 'recent') return <Shelf key={id} title="Pick up where you left off." subtitle="CONTINUE PLAYING" items={recent} />;
    if (id === 'pinned') return <Shelf key={id} title="Your front row." subtitle="PINNED TO HOME" items={pinned} />;
    if (id === 'play-next') return <PlayNextShelf key={id} />;
    if (id === 'featured') {
      const featured = app.games.filter((g) => {
        const prefs = app.gamePrefs(g.id);
        return FEATURED_IDS.includes(g.id) && !prefs.hidden && !prefs.ignored;
      });
      if (!featured.length) return null;
      return (
        <section key={id} className="shelf">
          <div className="section-heading">
            <div>
              <span className="eyebrow">A LITTLE LESS SETUP</span>
              <h2>From download to desktop.</h2>
            </div>
            <button type="button" className="text-button" onClick={() => actions.nav('discover')}>
              Explore projects <Icon name="arrow" />
            </button>
          </div>
          <div className="game-grid featured-grid">
            {featured.map((game) => (
              <Card key={game.id} game={game} />
            ))}
          </div>
        </section>
      );
    }
    const collection = app.prefs.collections.find((c) => c.id === id);
    if (!collection) return null;
    const items = filterGames(app.games, app.state, { screen: 'collection', collection: id }).slice(0, 4);
    return (
      <Shelf
        key={id}
        title={collection.name}
        subtitle={collection.rules ? 'YOUR SMART COLLECTION' : 'YOUR CURATED SHELF'}
        items={items}
        targetCollection={id}
      />
    );
  });
}
