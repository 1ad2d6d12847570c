import { Icon } from '../components/Icon.jsx';
import { Button } from '../components/Button.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { filterGames } from '../data/games.js';
import { FEATURED_IDS } from './screenLogic.js';
import { PlayNextShelf } from './home/PlayNextShelf.jsx';
import { chosenHomeShelves } from './home/homeLogic.js';

// The shelves chosen and the games on each, as the view holds them now.
function homeShelfLists(view) {
  const chosen = chosenHomeShelves(view.settings);
  const collections = view.prefs.collections;
  const featured = chosen.includes('featured')
    ? view.games.filter((g) => {
      const prefs = view.gamePrefs(g.id);
      return FEATURED_IDS.includes(g.id) && !prefs.hidden && !prefs.ignored;
    })
    : [];
  const collectionItems = {};
  for (const id of chosen) {
    if (collections.some((c) => c.id === id)) {
      collectionItems[id] = filterGames(view.games, view.state, { screen: 'collection', collection: id }).slice(0, 4);
    }
  }
  return { chosen, collections, featured, collectionItems };
}

/** The user's chosen home shelves, in their order; an empty shelf stays out of sight. */
export function HomeShelves({ Card, Shelf, recent, pinned }) {
  const app = useViewPart((view) => homeShelfLists(view));
  const actions = useActions();
  const { chosen } = app;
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
      const { featured } = app;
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
    const collection = app.collections.find((c) => c.id === id);
    if (!collection) return null;
    const items = app.collectionItems[id];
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
