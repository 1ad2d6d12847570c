// The directory of public profiles: search, the cards, paging and the administrators' entry.
import { useId } from 'react';
import { ProfileCard } from './ProfileCard.jsx';

export function Directory({ snapshot, request, loading, error, busy, query, searchText, setSearchText, onSearch, onClear, onOpen,
  onSetUp, onJoin, onMore, onReview }) {
  const id = useId();
  const { items, nextCursor, connected, isAdmin } = snapshot;
  const submit = (event) => {
    event.preventDefault();
    if (!loading) onSearch();
  };
  return (
    <>
      <div className="people-directory-tools">
        <form className="people-search" role="search" onSubmit={submit}>
          <label htmlFor={id}>Find a person</label>
          <div className="people-search-row">
            <input id={id} type="search" maxLength={80} placeholder="Name or @handle" value={searchText}
              onChange={(event) => setSearchText(event.target.value.replace(/^@/, ''))} />
            <button type="submit" className="people-button" disabled={loading}>Search</button>
            {query ? <button type="button" className="people-button secondary" onClick={onClear}>Clear search</button> : null}
          </div>
        </form>
        <div className="people-note">
          <p className="people-kicker">Built around real people</p>
          <p>Public profiles only. No accounts are made public automatically.</p>
        </div>
      </div>
      {loading && items.length === 0 ? <p className="people-loading" role="status">Loading public profiles…</p> : null}
      {!loading && items.length === 0 && !error ? (
        <div className="people-empty">
          <span className="people-empty-mark" aria-hidden="true">↗</span>
          <h2>{query ? 'No profiles match that search.' : 'Every community starts with someone.'}</h2>
          <p>
            {query
              ? 'Try a different name or handle. Private profiles do not appear in search.'
              : 'Publish your own profile when you’re ready, and give your projects a face.'}
          </p>
          {connected
            ? <button type="button" className="people-button secondary" onClick={onSetUp}>Set up your profile</button>
            : <button type="button" className="people-button secondary" onClick={onJoin}>Join the community</button>}
        </div>
      ) : null}
      {items.length > 0 ? (
        <div className="people-grid">
          {items.map((profile, index) => (
            <ProfileCard key={profile.handle ?? index} profile={profile} request={request} onOpen={() => onOpen(profile)} />
          ))}
        </div>
      ) : null}
      {nextCursor ? (
        <div className="people-more">
          <button type="button" className="people-button secondary" disabled={loading} onClick={onMore}>
            {loading ? 'Loading…' : 'Load more people'}
          </button>
        </div>
      ) : null}
      <footer className="people-bottom-note">
        <p className="people-kicker">YOUR SPACE. YOUR CALL.</p>
        <p>Start privately. Add your story, choose your colours, then publish when it feels right.</p>
        {isAdmin ? (
          <button type="button" className="people-button secondary" disabled={busy} onClick={onReview}>Review profile reports</button>
        ) : null}
      </footer>
    </>
  );
}
