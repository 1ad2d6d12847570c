// The private inbox and the open conversation. Everything shown belongs to an account: the inbox
// to its snapshot's key, the conversation to the key it was opened under, the draft to the key
// it started with. A generation number orders thread traffic so a late reply never lands in
// another conversation; the inbox is polled quietly and the open conversation watched.
import { useCallback, useEffect, useRef, useState } from 'react';
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { mergeById } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { ForumText } from '../forums/ForumText.jsx';
import { MessageComposer } from './MessageComposer.jsx';
import { DELIVERY_EXPLANATIONS, deliveryLabel, withDelivery } from './messageRules.js';

const EMPTY = { connected: false, needsCommunityGrant: false, accountKey: null, profile: null, isModerator: false, items: [], nextCursor: null, unread: 0, projects: [] };
const ACCOUNT_CHANGED = 'Your account changed. Earlier history is hidden; a private draft stays associated with its original account.';
const GUARD_TEXTS = {
  title: 'Keep your private draft?',
  text: 'Your message or private report has unsaved text. Keep editing, or discard it and continue. Discarding does not unsend an action that may already be saved.',
};
const listOf = (value) => (Array.isArray(value) ? value : []);
const messageOf = (failure) => (failure instanceof Error ? failure.message : String(failure));
const visible = () => document.visibilityState !== 'hidden';
const shortDate = (value) => {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleDateString(undefined, { day: 'numeric', month: 'short' });
};
const timeOf = (value) => {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleString(undefined, { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit' });
};

export function MessagesView({ request, avatarRequest, onConnect, connectionLabel, refreshKey, registerLeaveGuard,
  profileSetupLabel, onProfileSetup, pollMs = 5000 }) {
  const [snapshot, setSnapshot] = useState(EMPTY);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [searchText, setSearchText] = useState('');
  const [threadReply, setThreadReply] = useState(null);
  const [threadLoading, setThreadLoading] = useState(false);
  const [draft, setDraft] = useState(null);
  const [firstUnread, setFirstUnread] = useState(null);
  const [pending, setPendingState] = useState(false);
  const live = useRef({ snapshotCounter: 0, inFlight: 0, lastSnapshot: 0, extraPage: false, generation: 0, open: null,
    watching: false, threadLoading: false, mode: 'latest', query: {}, endVisible: false, acks: new Set(), composerDirty: false });
  const snapshotRef = useRef(snapshot);
  snapshotRef.current = snapshot;
  const threadRef = useRef(threadReply);
  threadRef.current = threadReply;
  const searchRef = useRef(searchText);
  searchRef.current = searchText;
  const pendingRef = useRef(false);
  pendingRef.current = pending;
  const history = useRef(null);
  const endMarker = useRef(null);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setError, GUARD_TEXTS);
  const { guard, setDirty, setPending } = leave;

  const onDirty = useCallback((dirty) => {
    live.current.composerDirty = dirty;
    setDirty(dirty);
  }, [setDirty]);
  const onPending = useCallback((value) => {
    setPending(value);
    setPendingState(value);
  }, [setPending]);

  const dropConversation = useCallback((keepDraft = live.current.composerDirty) => {
    live.current.generation += 1;
    live.current.open = null;
    setThreadReply(null);
    if (!keepDraft) setDraft(null);
  }, []);

  const loadInbox = useCallback(async ({ after = '', quiet = false, reset = false } = {}) => {
    const state = live.current;
    const counter = ++state.snapshotCounter;
    state.inFlight += 1;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    try {
      const reply = await request('snapshot', { q: searchRef.current, after });
      if (counter !== state.snapshotCounter) return;
      const previous = snapshotRef.current;
      const sameAccount = previous.accountKey === reply?.accountKey;
      if (previous.accountKey && !sameAccount) {
        dropConversation();
        state.acks.clear();
        setNotice(ACCOUNT_CHANGED);
      }
      state.extraPage = Boolean(after) && sameAccount && !reset;
      const items = after && sameAccount ? mergeById(previous.items, listOf(reply?.items)) : listOf(reply?.items);
      state.lastSnapshot = Date.now();
      const next = { ...EMPTY, ...reply, items };
      snapshotRef.current = next;
      setSnapshot(next);
    } catch (failure) {
      if (counter !== state.snapshotCounter) return;
      setError(messageOf(failure));
      if (failure?.status === 401 || failure?.status === 403) {
        snapshotRef.current = EMPTY;
        setSnapshot(EMPTY);
        dropConversation();
      }
    } finally {
      state.inFlight -= 1;
      if (counter === state.snapshotCounter) setLoading(false);
    }
  }, [request, dropConversation]);

  const loadThread = useCallback(async (query, { quiet = false } = {}) => {
    const state = live.current;
    const open = state.open;
    if (!open) return null;
    const generation = ++state.generation;
    state.threadLoading = true;
    if (!quiet) setThreadLoading(true);
    try {
      const reply = await request('thread', { id: open.id, ...query });
      if (generation !== state.generation) return null;
      if (reply?.accountKey !== open.owner || snapshotRef.current.accountKey !== open.owner) {
        dropConversation(true);
        loadInbox({ quiet: true });
        return null;
      }
      const shown = { ...reply, items: withDelivery(reply?.items, reply?.conversation) };
      setThreadReply(shown);
      return shown;
    } catch (failure) {
      if (generation !== state.generation) return null;
      setError(messageOf(failure));
      if ([401, 403, 404].includes(failure?.status)) dropConversation();
      loadInbox({ quiet: true });
      return null;
    } finally {
      if (generation === state.generation) {
        state.threadLoading = false;
        setThreadLoading(false);
      }
    }
  }, [request, dropConversation, loadInbox]);

  useEffect(() => {
    live.current.acks.clear();
    dropConversation();
    loadInbox({ reset: true });
    return () => {
      live.current.snapshotCounter += 1;
    };
  }, [refreshKey, loadInbox, dropConversation]);

  const scrollHistory = (where) => requestAnimationFrame(() => {
    const node = history.current;
    if (node) node.scrollTop = where === 'top' ? 0 : node.scrollHeight;
  });

  const openConversation = (id, mode) => guard(async () => {
    const state = live.current;
    state.open = { id, owner: snapshotRef.current.accountKey };
    setThreadReply(null);
    setDraft(null);
    onDirty(false);
    setFirstUnread(null);
    state.mode = mode;
    state.query = mode === 'unread' ? { focus: 'unread' } : {};
    const reply = await loadThread(state.query);
    if (!reply) return;
    const items = listOf(reply.items);
    if (mode === 'unread' && items.length) {
      state.query = items[0].seq > 1 ? { after: items[0].seq - 1 } : { before: items.at(-1).seq + 1 };
    }
    const readThrough = Number(reply.conversation?.readThrough ?? 0);
    setFirstUnread(items.find((m) => !m.isSelf && m.seq > readThrough)?.seq ?? null);
    setDraft({ id: crypto.randomUUID(), accountKey: reply.accountKey, displayName: reply.profile?.displayName ?? '',
      conversationId: reply.conversation?.id, identitySharedBySelf: Boolean(reply.conversation?.identitySharedBySelf) });
    scrollHistory(mode === 'unread' ? 'top' : 'bottom');
  });

  const acknowledge = useCallback(async (read) => {
    const state = live.current;
    const shown = threadRef.current;
    const open = state.open;
    const newest = listOf(shown?.items).at(-1);
    if (!open || !newest || open.owner !== snapshotRef.current.accountKey || shown?.conversation?.id !== open.id) return;
    if (read && (!visible() || !document.hasFocus() || !state.endVisible)) return;
    const key = `${open.owner}:${open.id}:${newest.id}:${read}`;
    const through = Number((read ? shown.conversation.readThrough : shown.conversation.deliveredThrough) ?? 0);
    if (state.acks.has(key) || through >= newest.seq) return;
    state.acks.add(key);
    try {
      const reply = await request('ack', { conversationId: open.id, messageId: newest.id, read, accountKey: open.owner });
      if (state.open?.id !== open.id || state.open.owner !== open.owner) return;
      setThreadReply((current) => (current ? {
        ...current,
        conversation: {
          ...current.conversation,
          readThrough: Math.max(Number(current.conversation.readThrough ?? 0), Number(reply?.readThrough ?? 0)),
          deliveredThrough: Math.max(Number(current.conversation.deliveredThrough ?? 0), Number(reply?.deliveredThrough ?? 0)),
        },
      } : current));
      if (read) loadInbox({ quiet: true });
    } catch {
      state.acks.delete(key);
    }
  }, [request, loadInbox]);

  useEffect(() => {
    if (threadReply) acknowledge(false);
  }, [threadReply, acknowledge]);

  useEffect(() => {
    const node = endMarker.current;
    const root = history.current;
    if (!node || !root || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver(([entry]) => {
      live.current.endVisible = entry.intersectionRatio >= 1;
      if (live.current.endVisible) acknowledge(true);
    }, { root, threshold: 1 });
    observer.observe(node);
    return () => observer.disconnect();
  }, [threadReply, acknowledge]);

  useEffect(() => {
    const retry = () => acknowledge(true);
    window.addEventListener('focus', retry);
    document.addEventListener('visibilitychange', retry);
    return () => {
      window.removeEventListener('focus', retry);
      document.removeEventListener('visibilitychange', retry);
    };
  }, [acknowledge]);

  useEffect(() => {
    const timer = setInterval(async () => {
      const state = live.current;
      if (!visible() || pendingRef.current || state.watching || state.threadLoading) return;
      const inboxDue = !state.open || Date.now() - state.lastSnapshot >= Math.max(20000, pollMs);
      if (state.inFlight === 0 && !state.extraPage && !snapshotRef.current.nextCursor && inboxDue) loadInbox({ quiet: true });
      const open = state.open;
      if (!open) return;
      const generation = state.generation;
      state.watching = true;
      try {
        const reply = await request('watch', { id: open.id });
        if (generation !== state.generation || state.open?.id !== open.id) return;
        if (reply?.accountKey !== open.owner || snapshotRef.current.accountKey !== open.owner) {
          dropConversation(true);
          loadInbox({ quiet: true });
          return;
        }
        const { conversation, ...inbox } = reply || {};
        setSnapshot((current) => {
          const next = { ...current, ...inbox };
          snapshotRef.current = next;
          return next;
        });
        const shown = threadRef.current;
        if (!shown || shown.conversation?.id !== open.id) return;
        const lastSeq = Number(listOf(shown.items).at(-1)?.seq ?? 0);
        const newer = Number(conversation?.latestSeq ?? 0) > lastSeq;
        if (newer && state.mode === 'latest' && state.endVisible && document.hasFocus()) {
          await loadThread({}, { quiet: true });
          scrollHistory('bottom');
          return;
        }
        const merged = { ...shown.conversation, ...conversation };
        setThreadReply({ ...shown, conversation: merged, nextAfter: newer ? lastSeq : shown.nextAfter,
          items: withDelivery(shown.items, merged) });
      } catch (failure) {
        if (generation !== state.generation || state.open?.id !== open.id) return;
        setError(messageOf(failure));
        if ([401, 403, 404].includes(failure?.status)) {
          dropConversation();
          loadInbox({ quiet: true });
        }
      } finally {
        state.watching = false;
      }
    }, pollMs);
    return () => clearInterval(timer);
  }, [pollMs, request, loadInbox, loadThread, dropConversation]);
  const saved = async (message, account) => {
    if (account !== snapshotRef.current.accountKey) {
      setDraft(null);
      setNotice('The message was saved for your previously connected account.');
      loadInbox({ quiet: true });
      return;
    }
    live.current.open = { id: message.conversationId, owner: account };
    live.current.mode = 'latest';
    live.current.query = {};
    const reply = await loadThread({});
    if (reply) setDraft((current) => ({ ...(current || { id: crypto.randomUUID(), accountKey: account, displayName: reply.profile?.displayName ?? '' }),
      conversationId: reply.conversation?.id, identitySharedBySelf: true }));
    setNotice('Message saved. Delivery and read state update only after the other participant acknowledges it.');
    loadInbox({ quiet: true });
    scrollHistory('bottom');
  };

  const connected = Boolean(snapshot.connected);
  const profile = snapshot.profile || null;
  const items = listOf(snapshot.items);
  const conversation = threadReply?.conversation || null;
  const contact = conversation?.contact || null;
  const orphan = draft && draft.accountKey !== snapshot.accountKey;
  const back = () => guard(() => {
    dropConversation(false);
    setDraft(null);
    onDirty(false);
  });

  let panel = null;
  if (!draft && loading && !connected) {
    panel = (
      <div className="message-empty" role="status">
        <h2>A place for the conversation.</h2>
        <p>Opening your private inbox and checking your Messages permissions…</p>
        <button type="button" className="people-button" disabled>Checking connection…</button>
      </div>
    );
  } else if (!draft && error && !connected) {
    panel = (
      <div className="message-empty">
        <h2>Your inbox could not open.</h2>
        <p>Your private drafts remain in this window. Use Refresh inbox above to try the connection again.</p>
      </div>
    );
  } else if (!draft && !connected) {
    panel = (
      <div className="message-empty">
        <h2>A place for the conversation.</h2>
        <p>{snapshot.needsCommunityGrant
          ? 'Reconnect with explicit private Messages permission. Older community grants cannot read your inbox.'
          : 'Sign in to exchange private messages. Your inbox is never public.'}</p>
        <button type="button" className="people-button" onClick={onConnect}>{connectionLabel}</button>
      </div>
    );
  } else if (!draft && !profile) {
    panel = (
      <div className="message-empty">
        <h2>Give your messages a name.</h2>
        <p>Create a community profile. It can stay private; sending deliberately shares only your contact name and handle.</p>
        <button type="button" className="people-button" onClick={onProfileSetup}>{profileSetupLabel}</button>
        <button type="button" className="people-button secondary" onClick={() => loadInbox({ reset: true })}>Refresh profile status</button>
      </div>
    );
  }

  const showPane = Boolean(threadReply || draft || threadLoading);
  const layout = panel || (
    <div className={`messages-layout${showPane ? ' has-conversation' : ''}`}>
      <section className="message-inbox" aria-label="Conversations">
        <div className="message-list-head">
          <h2>Your inbox</h2>
          <span>{Number(snapshot.unread) ? `${Number(snapshot.unread)} unread` : 'All caught up'}</span>
        </div>
        <form role="search" className="message-search" onSubmit={(event) => {
          event.preventDefault();
          loadInbox({ reset: true });
        }}>
          <label className="sr-only" htmlFor="message-search">Search conversations by contact</label>
          <input id="message-search" placeholder="Find a conversation…" value={searchText} onChange={(event) => setSearchText(event.target.value)} />
          <button type="submit" className="people-button secondary" disabled={loading}>Search</button>
        </form>
        <div className="message-inbox-rows">
          {items.map((row) => {
            const selected = live.current.open?.id === row.id;
            const name = String(row.contact?.displayName ?? '');
            return (
              <button key={row.id} type="button" className={`message-conversation${selected ? ' selected' : ''}`} aria-current={selected ? 'true' : undefined}
                disabled={pending} onClick={() => openConversation(row.id, Number(row.unread) > 0 ? 'unread' : 'latest')}>
                <CommunityAvatar profile={row.contact || {}} request={avatarRequest} />
                <span className="message-conversation-copy">
                  <strong>{name}</strong>
                  <span>{row.lastMessage?.isSelf ? 'You: ' : ''}{String(row.lastMessage?.preview || 'Private conversation')}</span>
                  <small>{shortDate(row.updatedAt)}{Number(row.unread) ? ` · ${Number(row.unread)} unread` : ''}</small>
                </span>
              </button>
            );
          })}
          {!items.length && !loading ? (
            <p className="message-list-empty">{searchText ? 'No conversations match this contact.' : 'No conversations yet.'}</p>
          ) : null}
          {snapshot.nextCursor ? (
            <button type="button" className="people-button secondary message-load-conversations" disabled={loading}
              onClick={() => loadInbox({ after: snapshot.nextCursor })}>{loading ? 'Loading…' : 'More conversations'}</button>
          ) : null}
        </div>
      </section>
      <section className="message-thread" aria-label="Private conversation">
        {showPane ? (
          <>
            <div className="message-thread-head">
              <button type="button" className="people-button secondary message-back" onClick={back}>← Inbox</button>
              {contact ? (
                <div className="message-thread-person">
                  <CommunityAvatar profile={contact} request={avatarRequest} />
                  <div>
                    <strong>{String(contact.displayName ?? '')}</strong>
                    <span>{contact.nameWhenBlocked ? 'Name saved when blocked' : contact.isPublic ? 'Private conversation' : 'Private profile · contact identity only'}</span>
                  </div>
                </div>
              ) : <h2>{threadLoading ? 'Opening conversation…' : 'Unsent draft'}</h2>}
            </div>
            {threadLoading && !threadReply ? <p className="message-loading" role="status">Loading conversation…</p> : null}
            <div className="message-history" ref={history} aria-label="Message history" role="log">
              {listOf(threadReply?.items).map((message) => (
                <div key={message.id}>
                  {firstUnread !== null && message.seq === firstUnread ? <p className="message-unread-marker">Unread messages</p> : null}
                  <article className={`message-bubble ${message.isSelf ? 'self' : 'peer'}`}>
                    <p className="message-bubble-meta">
                      <strong>{message.isSelf ? 'You' : String(contact?.displayName ?? '')}</strong> <time>{timeOf(message.createdAt)}</time>
                    </p>
                    <ForumText text={String(message.body ?? '')} />
                    <p className="message-bubble-foot">
                      {message.isSelf ? <span title={DELIVERY_EXPLANATIONS[message.delivery] || DELIVERY_EXPLANATIONS.sent}>{deliveryLabel(message.delivery)}</span> : null}
                    </p>
                  </article>
                </div>
              ))}
              <div className="message-read-end" ref={endMarker} />
            </div>
            {draft && !orphan ? (
              <MessageComposer key={draft.id} draft={draft} accountKey={snapshot.accountKey} profile={profile} request={request}
                onSaved={saved} onDirty={onDirty} onPending={onPending} canSend={conversation ? conversation.canSend !== false : true}
                unavailableReason={conversation?.sendUnavailableReason || ''} peerIsFriend={Boolean(conversation?.isFriend)} />
            ) : null}
            {draft && orphan ? (
              <MessageComposer key={draft.id} draft={draft} accountKey={snapshot.accountKey} profile={profile} request={request}
                onSaved={saved} onDirty={onDirty} onPending={onPending} canSend={false} />
            ) : null}
          </>
        ) : (
          <div className="message-thread-empty">
            <h2>Start with a hello.</h2>
            <p>Select a conversation or find a member. Their inbox preferences and your blocks always apply.</p>
          </div>
        )}
      </section>
    </div>
  );

  return (
    <section className={`people messages${orphan ? ' has-orphan-draft' : ''}`} data-message-ready={loading ? 'loading' : 'ready'}>
      <header className="people-heading messages-heading">
        <div>
          <p className="people-kicker">Private conversations. Shared possibilities.</p>
          <h1 tabIndex={-1}>Talk shop. Stay in touch.</h1>
          <p className="people-lead">Keep in touch with players and modders, with room for the details.</p>
        </div>
        <div className="friend-heading-actions">
          <button type="button" className="people-button secondary" disabled={pending} onClick={onConnect}>{connectionLabel}</button>
        </div>
      </header>
      {connected && profile ? (
        <p className="message-identity">Connected as <strong>{String(profile.displayName ?? '')}</strong> · @{String(profile.handle ?? '')}</p>
      ) : null}
      {notice && !error ? <p className="people-feedback" role="status">{notice}</p> : null}
      {error ? (
        <div className="people-feedback error" role="alert">
          <p>{error}</p>
          <button type="button" className="people-button secondary" disabled={pending} onClick={() => loadInbox({ reset: true })}>Refresh inbox</button>
        </div>
      ) : null}
      {layout}
      <p className="messages-privacy">
        Sent means saved by the server. Delivered means the recipient’s client acknowledged it. Read requires an acknowledgement from their
        visible, focused conversation. No presence or typing status is inferred.
      </p>
      {leave.dialog}
    </section>
  );
}
