// The inbox pane: the unread count, the contact search and one row per conversation.
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { listOf } from '../kit/lists.js';

const shortDate = (value) => {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString(undefined, { dateStyle: 'short' });
};

export function MessageInbox({ snapshot, loading, pending, searchText, onSearchText, onSearch, openId, onOpen, onMore, onFind, avatarRequest }) {
  const items = listOf(snapshot.items);
  const unread = Number(snapshot.unread) || 0;
  return (
    <section className="message-inbox" aria-label="Conversations">
      <div className="message-list-head">
        <h2>Your inbox</h2>
        <span>{unread ? `${unread} unread` : 'All caught up'}</span>
      </div>
      <form role="search" className="message-search" onSubmit={(event) => {
        event.preventDefault();
        onSearch();
      }}>
        <label className="sr-only" htmlFor="message-search">Search conversations by contact</label>
        <input id="message-search" placeholder="Find a conversation…" value={searchText} onChange={(event) => onSearchText(event.target.value)} />
        <button type="submit" className="people-button secondary" disabled={loading}>Search</button>
      </form>
      <div className="message-inbox-rows">
        {items.map((row) => {
          const selected = openId === row.id;
          const count = Number(row.unread) || 0;
          return (
            <button key={row.id} type="button" className={`message-conversation${selected ? ' selected' : ''}${count ? ' unread' : ''}`}
              aria-current={selected ? 'true' : undefined} disabled={pending} onClick={() => onOpen(row.id, count > 0 ? 'unread' : 'latest')}>
              <CommunityAvatar profile={row.contact || {}} request={avatarRequest} />
              <span className="message-conversation-copy">
                <strong>{String(row.contact?.displayName ?? '')}</strong>
                <span>{row.lastMessage?.isSelf ? 'You: ' : ''}{String(row.lastMessage?.preview || 'Private conversation')}</span>
                <small>{shortDate(row.updatedAt)}{count ? ` · ${count} unread` : ''}</small>
              </span>
            </button>
          );
        })}
        {!items.length && !loading ? (
          <div className="message-list-empty">
            <p>{searchText ? 'No conversations match this contact.' : 'No conversations yet.'}</p>
            {!searchText ? <button type="button" className="people-button secondary" disabled={pending} onClick={onFind}>Find a member</button> : null}
          </div>
        ) : null}
        {snapshot.nextCursor ? (
          <button type="button" className="people-button secondary message-load-conversations" disabled={loading} onClick={onMore}>
            {loading ? 'Loading…' : 'More conversations'}
          </button>
        ) : null}
      </div>
    </section>
  );
}
