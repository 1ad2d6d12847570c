import { PageTitle } from '../components/PageTitle.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { Button } from '../components/Button.jsx';
import { useApp } from '../shell/context.js';
import { GameShelfPreview } from './GameShelfPreview.jsx';

const CHIPS = [
  ['all', 'All'],
  ['installed', 'In library'],
  ['managed', 'Managed install'],
  ['released', 'Released'],
  ['unplayed', 'Unplayed'],
];

function heading(tab, collection) {
  if (tab === 'collection') return ['YOUR CURATED SHELF', collection?.name || 'Collection', 'A little curation goes a long way.'];
  if (tab === 'library') return ['YOUR GAMES, YOUR WAY', <>Your <em>library.</em></>, 'Imported copies and managed installs, together on one shelf.'];
  if (tab === 'favorites') return ['ORIGINAL POSSIBILITIES', <>The <em>all-time shelf.</em></>, 'Community projects bringing familiar worlds to native PC.'];
  if (tab === 'hidden') return ['ORIGINAL POSSIBILITIES', <>Behind <em>the scenes.</em></>, 'Hidden from your main shelves. Open a game to bring it back.'];
  return ['ORIGINAL POSSIBILITIES', <>Find your <em>next replay.</em></>, 'Community projects bringing familiar worlds to native PC.'];
}

export function ShelfScreen() {
  const app = useApp();
  const collection = app.prefs.collections.find((c) => c.id === app.collection);
  const [eyebrow, title, text] = heading(app.tab, collection);
  const rows = app.filtered;
  const query = app.query.trim();
  let empty = ['A shelf waiting for its first game.', 'Open a project to add it to your wishlist, favourites or a collection.'];
  if (app.query) empty = ['Nothing on this shelf matches.', 'Try another title, system or genre.'];
  else if (app.tab === 'library') {
    empty = ['Every library starts somewhere.', 'Choose a project in Discover, then add your existing executable or install a supported engine build.'];
  }
  return (
    <section className="shelf">
      <PageTitle eyebrow={eyebrow} title={title}>{text}</PageTitle>
      <div className="library-toolbar">
        <div className="filter-chips" role="group" aria-label="Filter games">
          {CHIPS.map(([value, label]) => (
            <button
              key={value}
              type="button"
              className={app.filter === value ? 'active' : undefined}
              aria-pressed={app.filter === value}
              onClick={() => {
                app.setFilter(value);
                app.setSelectedIds([]);
              }}
            >
              {label}
            </button>
          ))}
        </div>
      </div>
      <p className="result-count">
        {rows.length} {rows.length === 1 ? 'project' : 'projects'}
        {query ? ` matching “${app.query}”` : ''}
      </p>
      {rows.length ? (
        <GameShelfPreview games={rows} />
      ) : (
        <EmptyState
          title={empty[0]}
          action={
            <Button secondary icon="arrow" onClick={() => app.nav('discover')}>
              Explore the catalogue
            </Button>
          }
        >
          {empty[1]}
        </EmptyState>
      )}
    </section>
  );
}
