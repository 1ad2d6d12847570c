import { PageTitle } from '../components/PageTitle.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { Button } from '../components/Button.jsx';
import { Icon } from '../components/Icon.jsx';
import { GameCard } from '../components/GameCard.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { ENGINE_GAME_IDS, SETUP_GAME_IDS } from '../data/catalogue.js';
import { GameListRow } from './GameListRow.jsx';
import { resultCount } from './screenLogic.js';
import { BulkLibraryTools } from './collections/BulkLibraryTools.jsx';
import { CollectionSummary } from './collections/CollectionSummary.jsx';
import { useCollectionCommands } from './collections/useCollectionCommands.js';
import { DiscoveryEntryCard } from './discovery/DiscoveryEntryCard.jsx';
import { PlayNextShelf } from './home/PlayNextShelf.jsx';
import { EngineUpdatesPanel } from './downloads/EngineUpdatesPanel.jsx';
import { CuratorDiscoveryMount } from '../community/curators/CuratorDiscoveryMount.jsx';

const CHIPS = [
  ['all', 'All'],
  ['installed', 'In library'],
  ['managed', 'Managed install'],
  ['released', 'Released'],
  ['unplayed', 'Unplayed'],
];

const SORTS = [
  ['title', 'Title / pinned'],
  ['recent', 'Recently played'],
  ['playtime', 'Playtime'],
  ['added', 'Recently added'],
];

function heading(shelf, collection) {
  if (shelf === 'collection') return ['YOUR CURATED SHELF', collection?.name || 'Collection', 'A little curation goes a long way.'];
  if (shelf === 'library') return ['YOUR GAMES, YOUR WAY', <>Your <em>library.</em></>, 'Imported copies and managed installs, together on one shelf.'];
  if (shelf === 'favorites') return ['ORIGINAL POSSIBILITIES', <>The <em>all-time shelf.</em></>, 'Community projects bringing familiar worlds to native PC.'];
  if (shelf === 'hidden') return ['ORIGINAL POSSIBILITIES', <>Behind <em>the scenes.</em></>, 'Hidden from your main shelves. Open a game to bring it back.'];
  return ['ORIGINAL POSSIBILITIES', <>Find your <em>next replay.</em></>, 'Community projects bringing familiar worlds to native PC.'];
}

function CollectionActions({ id }) {
  const actions = useActions();
  const { deleteCollection } = useCollectionCommands();
  const remove = () =>
    actions.confirm(
      'Delete this collection?',
      'Games, notes and play history will be kept.',
      async () => {
        // The library opens whatever the outcome, first, so that a failure's sentence shows
        // there (moving to another screen clears the messages of the one left).
        actions.nav('library');
        await deleteCollection(id);
      },
      'Delete collection',
    );
  return (
    <div className="button-row">
      <Button secondary onClick={() => actions.setDialog({ kind: 'collection', id })}>
        Edit collection
      </Button>
      <button type="button" className="text-button" onClick={remove}>
        Delete collection
      </button>
    </div>
  );
}

export function ShelfScreen() {
  const app = useViewPart((view) => ({
    collection: view.collection,
    screen: view.screen,
    collections: view.prefs.collections,
    filtered: view.filtered,
    query: view.query,
    filter: view.filter,
    settings: view.settings,
    selectionMode: view.selectionMode,
  }));
  const actions = useActions();
  const shelf = app.collection ? 'collection' : app.screen;
  const collection = app.collections.find((c) => c.id === app.collection);
  const [eyebrow, title, text] = heading(shelf, collection);
  const rows = app.filtered;
  const query = app.query.trim();
  const view = app.settings?.view === 'list' ? 'list' : 'grid';
  const sort = app.settings?.sort || 'title';
  let empty = ['A shelf waiting for its first game.', 'Open a project to add it to your wishlist, favourites or a collection.'];
  if (query) empty = ['Nothing on this shelf matches.', 'Try another title, system or genre.'];
  else if (shelf === 'library') {
    empty = ['Every library starts somewhere.', 'Choose a project in Discover, then add your existing executable or install a supported engine build.'];
  }
  return (
    <section className="shelf-screen">
      <PageTitle eyebrow={eyebrow} title={title} action={shelf === 'collection' ? <CollectionActions id={app.collection} /> : null}>
        {text}
      </PageTitle>
      {shelf === 'library' ? <EngineUpdatesPanel compact /> : null}
      {shelf === 'discover' ? <DiscoveryEntryCard /> : null}
      {shelf === 'discover' ? <CuratorDiscoveryMount /> : null}
      {collection?.rules ? <CollectionSummary rules={collection.rules} /> : null}
      <BulkLibraryTools />
      <div className="library-toolbar">
        <div className="filter-chips" role="group" aria-label="Filter games">
          {CHIPS.map(([value, label]) => (
            <button
              key={value}
              type="button"
              className={app.filter === value ? 'active' : undefined}
              aria-pressed={app.filter === value}
              onClick={() => {
                actions.setFilter(value);
                actions.setSelectedIds([]);
              }}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="view-controls">
          <label>
            <span className="sr-only">Sort games</span>
            <select value={sort} onChange={(event) => actions.updateSettings({ sort: event.target.value })}>
              {SORTS.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </label>
          {[['grid', 'grid view'], ['list', 'list view']].map(([value, label]) => (
            <button
              key={value}
              type="button"
              className="icon-button"
              aria-label={label}
              aria-pressed={view === value}
              onClick={() => actions.updateSettings({ view: value })}
            >
              <Icon name={value} />
            </button>
          ))}
        </div>
      </div>
      <p className="result-count">
        <span>{resultCount(rows.length, app.query)}</span>
        {app.filter === 'managed' ? (
          <span>
            {ENGINE_GAME_IDS.length} engines · {SETUP_GAME_IDS.length} setup wizard
          </span>
        ) : null}
      </p>
      {rows.length && view === 'grid' ? (
        <div className="game-grid">
          {rows.map((game) => (
            <GameCard key={game.id} game={game} />
          ))}
        </div>
      ) : null}
      {rows.length && view === 'list' ? (
        <div className="game-list">
          {rows.map((game) => (
            <GameListRow key={game.id} game={game} />
          ))}
        </div>
      ) : null}
      {!rows.length ? (
        <EmptyState
          title={empty[0]}
          action={
            <Button secondary icon="arrow" onClick={() => actions.nav('discover')}>
              Explore the catalogue
            </Button>
          }
        >
          {empty[1]}
        </EmptyState>
      ) : null}
      {shelf === 'library' && !query && !app.selectionMode ? <PlayNextShelf /> : null}
    </section>
  );
}
