// The connected Friends screen: the moderation note, the view tabs, the list search, and the
// rows of the chosen view page by page, or its empty state.
import { useId } from 'react';
import { FRIEND_VIEWS, newRequestKey } from '../kit/lists.js';
import { FriendRow } from './FriendRow.jsx';
import { FriendsEmpty } from './FriendsPanels.jsx';

export function FriendsListPanel({ snapshot, loading, load, view, query, searchText, setSearchText, pending, locked, guard, switchView,
  search, clearSearch, avatarRequest, onOpenProfile, onMessage, mutate, openModal, addFriend }) {
  const searchId = useId();
  const { connected, profile: own, counts, items, nextCursor } = snapshot;
  const rowsDisabled = pending || locked || loading;
  const blockedView = view === 'blocked';
  const label = FRIEND_VIEWS.find((v) => v.key === view).label;
  return (
    <>
      {own?.status === 'hidden' ? (
        <p className="people-feedback error" role="alert">
          New friend connections are unavailable while your profile is under moderation. You can still remove friends, block
          members and send reports.
        </p>
      ) : null}
      <div className="friend-tools">
        <div className="friend-tabs" role="group" aria-label="Friends views">
          {FRIEND_VIEWS.map((entry) => (
            <button key={entry.key} type="button" aria-pressed={view === entry.key} disabled={pending || locked}
              onClick={() => switchView(entry.key)}>
              {entry.label}
              {connected ? <span className="friend-count">{Number(counts[entry.key]) || 0}</span> : null}
            </button>
          ))}
        </div>
        <form className="friend-list-search" role="search" onSubmit={search}>
          <label htmlFor={searchId} className="sr-only">Search your {label.toLowerCase()}</label>
          <input id={searchId} type="search" maxLength={80} disabled={locked}
            placeholder={blockedView ? 'Find a blocked member' : 'Find in this list'} value={searchText}
            onChange={(event) => setSearchText(event.target.value)} />
          <button type="submit" className="people-button secondary" disabled={locked}>Search</button>
          {query ? (
            <button type="button" className="people-button secondary" disabled={locked} onClick={() => guard(clearSearch)}>Clear</button>
          ) : null}
          <button type="button" className="people-button secondary" disabled={locked || loading} onClick={() => load()}>Refresh</button>
        </form>
      </div>
      <div className="friend-list-heading">
        <h2>{label}</h2>
        {connected ? <span>{items.length} shown{nextCursor ? ' · more available' : ''}</span> : null}
      </div>
      {loading && items.length === 0 ? <p className="friend-loading" role="status">Opening your contacts…</p> : null}
      {items.length > 0 ? (
        <ul className="friend-list">
          {items.map((row, index) => (
            <FriendRow key={row.id ?? index} row={row} blockedView={blockedView} disabled={rowsDisabled} avatarRequest={avatarRequest}
              onOpenProfile={onOpenProfile} onMessage={onMessage}
              onRun={(action, payload) => mutate(action, payload)}
              onConfirm={(action, target) => openModal('confirm', { action, row: target, requestKey: newRequestKey() })}
              onReport={(target) => openModal('report', {
                row: target, requestKey: newRequestKey(), payload: blockedView ? { blockId: target.id } : { relationshipId: target.id },
              })} />
          ))}
        </ul>
      ) : null}
      {!loading && items.length === 0 ? (
        <FriendsEmpty view={view} query={query} onFind={() => addFriend()} disabled={locked || pending} />
      ) : null}
      {nextCursor ? (
        <div className="friend-more">
          <button type="button" className="people-button secondary" disabled={loading || locked}
            onClick={() => load({ after: nextCursor })}>{loading ? 'Loading…' : 'Load more contacts'}</button>
        </div>
      ) : null}
    </>
  );
}
