import { useState } from 'react';
import { useLoadedStart } from '../view/useLoadedStart.js';
import { PageTitle } from '../components/PageTitle.jsx';
import { Button } from '../components/Button.jsx';
import { GameArt } from '../components/GameArt.jsx';
import { Icon } from '../components/Icon.jsx';
import { IconEmptyState } from '../components/IconEmptyState.jsx';
import { useActions, useViewPart } from '../view/context.js';
import {
  feedStatus, publishedDay, refreshNotice, releaseExcerpt, releaseFeed, releaseSeenKey, searchFeed, startingScope,
} from '../data/releaseFeed.js';
import { formatDateTime } from './screenLogic.js';

const SCOPES = [
  ['followed', 'My library & follows'],
  ['following', 'Following only'],
  ['all', 'All cached releases'],
];

/** What's new: the cached releases of the games the user cares about, with a read mark per game. */
export function ReleaseNotesFeed({ initialScope }) {
  const start = useViewPart((view) => ({ loaded: view.loaded, scope: startingScope(view.state, initialScope) }));
  const [scope, setScope] = useLoadedStart(start.loaded, () => start.scope);
  const [unreadOnly, setUnreadOnly] = useState(false);
  const [query, setQuery] = useState('');
  // The feed as it reads for the scope, the filter and the search chosen now.
  const app = useViewPart((view) => ({
    items: searchFeed(releaseFeed(view.games, view.state, scope, unreadOnly), query),
    covers: view.covers,
    native: view.native,
    offline: Boolean(view.settings?.offline),
    busy: Boolean(view.busy),
    anyManaged: (view.state.entries || []).some((entry) => entry.managed),
    anyFollowed: Object.values(view.prefs.games || {}).some((p) => p?.followed),
  }));
  const actions = useActions();
  const { items, offline, busy, anyManaged, anyFollowed } = app;
  const canContact = app.native && !offline && !busy;

  const refresh = async (command, kind) => {
    const summary = await actions.mutate(command);
    if (summary && typeof summary === 'object') actions.setNotice(refreshNotice(kind, summary));
  };
  const browseAll = () => {
    setQuery('');
    setUnreadOnly(false);
    setScope('all');
  };

  let empty = ['Make this feed yours.', 'Add games to your library, favourites or wishlist, or browse all cached releases.'];
  if (query.trim()) empty = ['No releases match your search.', 'Try another game title or release version.'];
  else if (unreadOnly) empty = ['You’re caught up.', 'Turn off Unread only to revisit release notes.'];

  return (
    <section className="release-feed-screen">
      <PageTitle eyebrow="FROM THE PEOPLE BUILDING THEM" title={<>Your next <em>good update.</em></>}>
        Release notes from developers, saved on this computer. Followed projects include explicit follows, your library,
        favourites and wishlist. Check dates show how fresh each entry is.
      </PageTitle>
      <div className="feed-toolbar">
        <div className="filter-chips" role="group" aria-label="Release scope">
          {SCOPES.map(([value, label]) => (
            <button key={value} type="button" className={scope === value ? 'active' : undefined} aria-pressed={scope === value}
              onClick={() => setScope(value)}>
              {label}
            </button>
          ))}
        </div>
        <label className="feed-check">
          <input type="checkbox" checked={unreadOnly} onChange={(event) => setUnreadOnly(event.target.checked)} /> Unread only
        </label>
      </div>
      <label className="feed-search">
        <Icon name="search" />
        <span className="sr-only">Filter release notes</span>
        <input type="search" placeholder="Find a game or release version…" value={query}
          onChange={(event) => setQuery(event.target.value)} />
      </label>
      <div className="feed-status">
        <span>{feedStatus(items.length, offline)}</span>
        <Button secondary disabled={!canContact || !anyManaged} onClick={() => refresh('check_all_updates', 'installed')}>
          Refresh installed releases
        </Button>
        <Button secondary disabled={!canContact || !anyFollowed} onClick={() => refresh('check_followed_releases', 'followed')}>
          Refresh followed projects
        </Button>
      </div>
      {items.length ? (
        <div className="release-feed">
          {items.map(({ game, release, unread }) => (
            <article key={game.id} className={unread ? 'feed-card unread' : 'feed-card'}>
              <button type="button" className="feed-art" aria-label={`View ${game.title}`} onClick={() => actions.openGame(game.id)}>
                <GameArt game={game} cover={app.covers?.[game.id]} />
              </button>
              <div className="feed-copy">
                <p className="feed-meta">
                  <span>{unread ? 'Unread release' : 'Read release'}</span>
                  {release.prerelease ? <span>Experimental</span> : null}
                  <time dateTime={release.publishedAt || undefined}>{publishedDay(release.publishedAt)}</time>
                </p>
                <h2>
                  <button type="button" onClick={() => actions.openGame(game.id)}><bdi>{game.title}</bdi></button>
                </h2>
                <strong className="feed-release-name"><bdi>{release.name || release.tag}</bdi></strong>
                <p className="release-excerpt">{releaseExcerpt(release.body)}</p>
                <details className="feed-notes">
                  <summary>Read full developer notes · <bdi>{release.tag}</bdi></summary>
                  {release.body ? <pre tabIndex={0}>{release.body}</pre> : <p>No developer release notes.</p>}
                </details>
                <div className="feed-actions">
                  <span>Checked {formatDateTime(release.checkedAt)}</span>
                  <button type="button" className="text-button" disabled={busy}
                    aria-label={`${unread ? 'Mark read' : 'Mark unread'}: ${game.title}`}
                    onClick={() => actions.updatePreference(game.id, { seenRelease: unread ? releaseSeenKey(release) : '' })}>
                    {unread ? 'Mark read' : 'Mark unread'}
                  </button>
                  <Button secondary disabled={!canContact} onClick={() => actions.mutate('check_release', { gameId: game.id })}>
                    Check release
                  </Button>
                </div>
              </div>
            </article>
          ))}
        </div>
      ) : (
        <IconEmptyState icon="compass" title={empty[0]}
          action={<Button secondary onClick={browseAll}>Browse all cached releases</Button>}>
          {empty[1]}
        </IconEmptyState>
      )}
      <p className="journey-footnote">
        Release notes are the developer’s text. A release entry does not guarantee a compatible install package.
      </p>
    </section>
  );
}
