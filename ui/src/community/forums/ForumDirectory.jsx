// The directory of discussions: the project, type and show filters, the search, the list page by
// page, and the aside with the open project and the house rules.
import { useId } from 'react';
import { listOf } from '../kit/lists.js';
import { ForumThreadRow } from './ForumParts.jsx';
import { FORUM_KINDS, FORUM_KIND_LABELS } from './forumRules.js';

const SHOW = [['all', 'Latest activity'], ['unanswered', 'Unresolved questions'], ['mine', 'My discussions'], ['followed', 'Followed discussions']];

export function ForumDirectory({ loads, flows, projects, searchText, setSearchText, errorBox }) {
  const { snapshot, filters, setFilters, loading, loadDirectory } = loads;
  const { guard, pending, changeFilter, compose, openDiscussion, setModal } = flows;
  const searchId = useId();
  const items = listOf(snapshot.items);
  const narrowed = Boolean(filters.q) || filters.filter !== 'all';
  const isAdmin = Boolean(loads.account.isAdmin);
  const openProject = projects.find((p) => p.id === filters.project) || null;
  const search = (event) => {
    event.preventDefault();
    const q = searchText.trim();
    guard(() => setFilters((current) => ({ ...current, q })));
  };
  return (
    <div className="forum-directory-layout">
      <div>
        <div className="forum-browser-tools">
          <div className="forum-filter-grid">
            <label>Project
              <select value={filters.project} onChange={(event) => changeFilter('project', event.target.value)}>
                <option value="">All catalogue projects</option>
                {projects.map((project) => <option key={project.id} value={project.id}>{project.title}</option>)}
              </select>
            </label>
            <label>Type
              <select value={filters.kind} onChange={(event) => changeFilter('kind', event.target.value)}>
                <option value="">All discussions</option>
                {FORUM_KINDS.map((kind) => <option key={kind} value={kind}>{FORUM_KIND_LABELS[kind]}</option>)}
              </select>
            </label>
            <label>Show
              <select value={filters.filter} onChange={(event) => changeFilter('filter', event.target.value)}>
                {SHOW.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
              </select>
            </label>
          </div>
          <form className="forum-search" role="search" onSubmit={search}>
            <label htmlFor={searchId}>Search discussions</label>
            <input id={searchId} maxLength={80} value={searchText} placeholder="Search titles and posts"
              onChange={(event) => setSearchText(event.target.value)} />
            <button type="submit" className="people-button secondary">Search</button>
            {filters.q ? (
              <button type="button" className="people-button secondary" onClick={() => {
                setSearchText('');
                guard(() => setFilters((current) => ({ ...current, q: '' })));
              }}>Clear search</button>
            ) : null}
          </form>
        </div>
        {errorBox}
        {loading && items.length === 0 ? <p className="forum-loading" role="status">Opening discussions…</p> : null}
        {!loading && items.length === 0 ? (
          <div className="forum-empty">
            <span className="forum-empty-symbol" aria-hidden="true">//</span>
            <h2>{narrowed || filters.kind ? 'No discussions match those filters.' : 'The next good conversation starts here.'}</h2>
            <p>{narrowed ? 'Try another search or project, or start a discussion of your own.'
              : 'Share what you learned, ask for a hand, or leave a useful trail for the next player.'}</p>
            <button type="button" className="people-button" disabled={pending} onClick={() => compose('create')}>Start a discussion</button>
          </div>
        ) : null}
        {items.length ? (
          <ul className="forum-thread-list">
            {items.map((item) => <ForumThreadRow key={item.id} thread={item} onOpen={() => openDiscussion(item.id)} />)}
          </ul>
        ) : null}
        {snapshot.nextCursor ? (
          <button type="button" className="people-button secondary forum-more" disabled={loading}
            onClick={() => loadDirectory(snapshot.nextCursor)}>{loading ? 'Loading…' : 'Load more discussions'}</button>
        ) : null}
      </div>
      <aside className="forum-directory-aside">
        {openProject?.image ? <img src={openProject.hero || openProject.image} alt="" width="320" height="180" /> : null}
        {openProject ? <h2>{openProject.title}</h2> : null}
        <h3>Good questions get us further.</h3>
        <p>Add the engine version and platform. Explain what you tried. Mark a reply as the answer when it helps.</p>
        <p>Creator labels are self-declared. Moderators have a separate verified role.</p>
        {isAdmin ? <button type="button" className="people-button secondary" onClick={() => setModal({ kind: 'moderation' })}>Review discussion reports</button> : null}
      </aside>
    </div>
  );
}
