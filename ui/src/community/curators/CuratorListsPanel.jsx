// The list tabs of the curators screen: the search row and filters, the connect box of private
// tabs, and the guides, feed entries or workspaces of the tab's snapshot with their empty states.
import { useId } from 'react';
import { CURATOR_LANGUAGES } from '../rules/documentRules.js';
import { GuideCard, WorkspaceCard } from './CuratorCards.jsx';
import { CuratorFeedEntry } from './CuratorFeedEntry.jsx';
import { listOf } from '../kit/lists.js';

const SEARCH_LIMIT = 100;
const SEARCH_LABELS = { workspaces: 'Find your workspace', following: 'Find a followed curator', feed: 'Search recommendations', directory: 'Find a curator' };
const MORE_NOUNS = { feed: 'recommendations', workspaces: 'workspaces' };

// An empty list's heading stands one level below the heading it follows: the page's h1, or the
// workspaces tab's own h2.
function Empty({ title, text, action, level = 2 }) {
  const Heading = level === 3 ? 'h3' : 'h2';
  return (
    <div className="creator-empty">
      <span className="creator-empty-mark" aria-hidden="true">✳</span>
      <Heading className="creator-empty-title">{title}</Heading>
      <p>{text}</p>
      {action}
    </div>
  );
}

function SearchRow({ tab, searchInput, search, language, unreadOnly, onSearchInput, onSearch, onLanguage, onUnreadOnly }) {
  const searchId = useId();
  const languageId = useId();
  const submit = (event) => {
    event.preventDefault();
    onSearch(searchInput);
  };
  return (
    <form className="creator-search creator-section-toolbar" onSubmit={submit} role="search">
      <label htmlFor={searchId}>{SEARCH_LABELS[tab]}</label>
      <input id={searchId} type="search" maxLength={SEARCH_LIMIT} placeholder="Name, focus or address…" value={searchInput}
        onChange={(event) => onSearchInput(event.target.value)} />
      <button type="submit" className="people-button">Search</button>
      {searchInput || search ? (
        <button type="button" className="people-button secondary" onClick={() => { onSearchInput(''); onSearch(''); }}>Clear search</button>
      ) : null}
      {tab !== 'workspaces' ? (
        <span className="curator-language-field">
          <label htmlFor={languageId}>Language</label>
          <select id={languageId} value={language} onChange={(event) => onLanguage(event.target.value)}>
            <option value="">All languages</option>
            {CURATOR_LANGUAGES.map(({ tag, label }) => <option key={tag} value={tag}>{label}</option>)}
          </select>
        </span>
      ) : null}
      {tab === 'feed' ? (
        <label className="creator-check">
          <input type="checkbox" checked={unreadOnly} onChange={(event) => onUnreadOnly(event.target.checked)} />
          Unread only
        </label>
      ) : null}
    </form>
  );
}

export function CuratorListsPanel(props) {
  const { tab, snapshot, shownTab, readable, checking, loading, request, search, language, unreadOnly, onLoadMore, onConnect,
    onNavigate, onOpenGuide, onOpenWorkspace, onCreateWorkspace, onUnfollow, onReportEntry, onRead, onOpenGame, onOpenForum,
    onError } = props;
  const items = shownTab ? listOf(snapshot.items) : [];
  const discover = tab === 'directory';
  const toDiscover = <button type="button" className="people-button" onClick={() => onNavigate('directory')}>Discover curators</button>;

  if (!discover && !readable) {
    return (
      <>
        <SearchRow {...props} />
        <div className="creator-empty">
          <span className="creator-empty-mark" aria-hidden="true">↗</span>
          <h2 className="creator-empty-title">{checking && loading ? 'Checking curator access…' : 'Connect your curator account.'}</h2>
          <p>{snapshot.needsCommunityGrant
            ? 'This connection does not include Curators. Earlier Creator and Message grants stay unchanged.'
            : 'Following, recommendations and workspaces belong to your account.'}</p>
          <button type="button" className="people-button" onClick={onConnect}>Connection</button>
        </div>
      </>
    );
  }

  let content;
  if (tab === 'workspaces') {
    content = (
      <>
        <div className="creator-section-heading">
          <h2>Your workspace, your point of view.</h2>
          <p>Enable a curator guide for an individual or team workspace. Recommendations never grant maintainer control.</p>
          <button type="button" className="people-button secondary" onClick={onCreateWorkspace}>Open Creators to create a workspace</button>
        </div>
        {items.length ? (
          <div className="creator-grid">{items.map((item) => <WorkspaceCard key={item.id} item={item} onOpen={onOpenWorkspace} />)}</div>
        ) : !loading ? (
          <Empty level={3} title="No workspaces match yet." text="Create a private individual or team workspace in Creators, then return here to enable a curator guide." />
        ) : null}
      </>
    );
  } else if (tab === 'feed') {
    content = items.length ? (
      <div className="curator-feed">
        {items.map((entry) => (
          <CuratorFeedEntry key={entry.eventId} entry={entry} onOpenGuide={onOpenGuide} onOpenGame={onOpenGame} onOpenForum={onOpenForum}
            onReport={onReportEntry} onRead={onRead} onError={onError} />
        ))}
      </div>
    ) : loading ? null : unreadOnly ? (
      <Empty title="You’re caught up." text="No unread recommendations match these filters." />
    ) : (
      <Empty title="A fresh perspective starts with a follow." text="Follow a curator to read their actual published recommendations here."
        action={toDiscover} />
    );
  } else if (items.length) {
    content = (
      <div className="creator-grid">
        {items.map((item) => (
          <GuideCard key={item.id} item={item} onDiscover={discover} request={request} identityKey={snapshot.accountKey}
            onExplore={(guide) => onOpenGuide(guide.id)} onUnfollow={onUnfollow} />
        ))}
      </div>
    );
  } else if (loading) {
    content = <p className="creator-skeleton" role="status">Finding curator guides…</p>;
  } else if (search || language) {
    content = <Empty title="No guides match these filters." text="Try another focus, language or address." />;
  } else if (tab === 'following') {
    content = <Empty title="Make room for a different viewpoint." text="Follow a public curator guide to keep it in this list." action={toDiscover} />;
  } else {
    content = (
      <Empty title="The next good guide could be yours."
        text="Nobody has published a curator guide here yet. Start privately, write a recommendation and submit it for review."
        action={<button type="button" className="people-button" onClick={() => onNavigate('workspaces')}>Your workspaces</button>} />
    );
  }
  return (
    <>
      <SearchRow {...props} />
      {content}
      {shownTab && snapshot.nextCursor ? (
        <button type="button" className="people-button secondary creator-load" disabled={loading} onClick={onLoadMore}>
          Load more {MORE_NOUNS[tab] || 'guides'}
        </button>
      ) : null}
    </>
  );
}
