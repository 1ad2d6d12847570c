// The private inbox and the open conversation. Everything shown belongs to an account: the inbox
// to its snapshot's key, the conversation to the key it was opened under, the draft to the key
// it started with. A generation number orders thread traffic so a late reply never lands in
// another conversation; the inbox is polled quietly and the open conversation watched.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { listOf, mergeById, newRequestKey } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { ConversationLookupDialog } from './ConversationLookupDialog.jsx';
import { MessageActionDialog } from './MessageActionDialog.jsx';
import { MessageComposer } from './MessageComposer.jsx';
import { MessageEntryPanel } from './MessageEntryPanel.jsx';
import { MessageInbox } from './MessageInbox.jsx';
import { MessageReportQueue } from './MessageReportQueue.jsx';
import { MessageThread } from './MessageThread.jsx';
import { withDelivery } from './messageRules.js';
import { messageOf } from '../kit/communityErrors.js';

const EMPTY = { connected: false, needsCommunityGrant: false, accountKey: null, profile: null, isModerator: false, items: [], nextCursor: null, unread: 0, projects: [] };
const ACCOUNT_CHANGED = 'Your account changed. Earlier history is hidden; a private draft stays associated with its original account.';
const GUARD_TEXTS = {
  title: 'Keep your private draft?',
  text: 'Your message or private report has unsaved text. Keep editing, or discard it and continue. Discarding does not unsend an action that may already be saved.',
};
const ACTION_NOTICES = {
  reported: 'Your selected message was reported privately.',
  resolved: 'Your review decision is saved.',
  unblocked: 'Member unblocked. No friendship was restored.',
};
const BLOCKED_NOTICE = 'Member blocked. New messages stop in both directions.';
const visible = () => document.visibilityState !== 'hidden';
const lastSeqOf = (reply) => Number(listOf(reply?.items).at(-1)?.seq ?? 0);
const CLOSES_THREAD = [401, 403, 404];

export function MessagesView({ request, avatarRequest, onConnect, connectionLabel, refreshKey, registerLeaveGuard,
  profileSetupLabel, onProfileSetup, onOpenProfile, initialHandle = '', pollMs = 5000, accountSlot = null }) {
  const [snapshot, setSnapshotShown] = useState(EMPTY);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [searchText, setSearchText] = useState('');
  const [threadReply, setThreadShown] = useState(null);
  const [threadLoading, setThreadLoading] = useState(false);
  const [recipient, setRecipient] = useState(null);
  const [draft, setDraftShown] = useState(null);
  const [mode, setModeShown] = useState('latest');
  const [firstUnread, setFirstUnread] = useState(null);
  const [modal, setModal] = useState(null);
  const [queueOpen, setQueueOpen] = useState(false);
  const [restoring, setRestoring] = useState(false);
  const [pending, setPendingShown] = useState(false);
  // What timers and late replies read: always the current value, whatever render they closed over.
  const live = useRef({ snapshot: EMPTY, thread: null, draft: null, snapshotCounter: 0, inFlight: 0, lastSnapshot: 0, extraPage: false,
    generation: 0, open: null, threadLoad: 0, watching: false, mode: 'latest', query: {}, endVisible: false, acks: new Set(),
    composerDirty: false, composerPending: false, actionDirty: false, actionPending: false, refreshKey: undefined, initialHandled: false,
    searchText: '' });
  const s = live.current;
  const historyRef = useRef(null);
  const endRef = useRef(null);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setError, GUARD_TEXTS);
  const { guard, setDirty, setPending } = leave;

  const setSnapshot = useCallback((next) => {
    live.current.snapshot = next;
    setSnapshotShown(next);
  }, []);
  const setThread = useCallback((next) => {
    live.current.thread = next;
    setThreadShown(next);
  }, []);
  const setDraft = useCallback((next) => {
    const value = typeof next === 'function' ? next(live.current.draft) : next;
    live.current.draft = value;
    setDraftShown(value);
  }, []);
  const typeSearch = useCallback((text) => {
    live.current.searchText = text;
    setSearchText(text);
  }, []);
  const setMode = useCallback((next, query) => {
    live.current.mode = next;
    live.current.query = query;
    setModeShown(next);
  }, []);

  const syncGuard = useCallback(() => {
    const state = live.current;
    const busy = state.composerPending || state.actionPending;
    setDirty(state.composerDirty || state.actionDirty);
    setPending(busy);
    setPendingShown(busy);
  }, [setDirty, setPending]);
  // The composer and the action dialog report their unsaved text and running saves here.
  const { onComposerDirty, onComposerPending, onActionDirty, onActionPending } = useMemo(() => {
    const report = (flag) => (value) => {
      live.current[flag] = Boolean(value);
      syncGuard();
    };
    return { onComposerDirty: report('composerDirty'), onComposerPending: report('composerPending'),
      onActionDirty: report('actionDirty'), onActionPending: report('actionPending') };
  }, [syncGuard]);

  // Drops the open conversation, its reply and a pending recipient; the draft too unless it holds unsaved text.
  const dropConversation = useCallback((keepDraft = live.current.composerDirty) => {
    const state = live.current;
    state.generation += 1;
    state.open = null;
    setThread(null);
    setRecipient(null);
    setFirstUnread(null);
    if (!keepDraft) setDraft(null);
  }, [setThread, setDraft]);

  const loadInbox = useCallback(async ({ after = '', quiet = false, reset = false } = {}) => {
    const state = live.current;
    const counter = ++state.snapshotCounter;
    state.inFlight += 1;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    try {
      // Read at the moment of the call: a quiet poll sends whatever is typed too.
      const reply = await request('snapshot', { q: state.searchText, after });
      if (counter !== state.snapshotCounter) return;
      const previous = state.snapshot;
      const key = reply?.accountKey ?? null;
      const sameAccount = previous.accountKey === key;
      if (previous.accountKey && !sameAccount) {
        dropConversation();
        state.acks.clear();
        setNotice(ACCOUNT_CHANGED);
      }
      state.extraPage = Boolean(after) && sameAccount && !reset;
      const items = after && sameAccount ? mergeById(previous.items, listOf(reply?.items)) : listOf(reply?.items);
      state.lastSnapshot = Date.now();
      setSnapshot({ ...EMPTY, ...(reply && typeof reply === 'object' ? reply : {}), accountKey: key, items });
    } catch (failure) {
      if (counter !== state.snapshotCounter) return;
      setError(messageOf(failure));
      if (failure?.status === 401 || failure?.status === 403) {
        setSnapshot(EMPTY);
        dropConversation();
      }
    } finally {
      state.inFlight -= 1;
      if (counter === state.snapshotCounter) setLoading(false);
    }
  }, [request, dropConversation, setSnapshot]);

  const loadThread = useCallback(async (query, { quiet = false } = {}) => {
    const state = live.current;
    const open = state.open;
    if (!open) return null;
    const generation = ++state.generation;
    state.threadLoad = generation;
    if (!quiet) setThreadLoading(true);
    try {
      const reply = await request('thread', { id: open.id, ...query });
      if (generation !== state.generation) return null;
      if (reply?.accountKey !== open.owner || state.snapshot.accountKey !== open.owner) {
        dropConversation(true);
        loadInbox({ quiet: true });
        return null;
      }
      const shown = { ...reply, items: listOf(reply.items) };
      setThread(shown);
      return shown;
    } catch (failure) {
      if (generation !== state.generation) return null;
      setError(messageOf(failure));
      if (CLOSES_THREAD.includes(failure?.status)) dropConversation();
      loadInbox({ quiet: true });
      return null;
    } finally {
      // Only the latest load ends the loading mark; a dropped conversation leaves nothing loading.
      if (state.threadLoad === generation) {
        state.threadLoad = 0;
        setThreadLoading(false);
      }
    }
  }, [request, dropConversation, loadInbox, setThread]);

  useEffect(() => {
    const state = live.current;
    if (state.refreshKey !== refreshKey) {
      state.refreshKey = refreshKey;
      dropConversation();
      state.acks.clear();
      setSnapshot(EMPTY);
      setNotice('');
    }
    loadInbox({ reset: true });
    return () => {
      state.snapshotCounter += 1;
    };
  }, [refreshKey, loadInbox, dropConversation, setSnapshot]);

  const scrollHistory = (where) => requestAnimationFrame(() => {
    const node = historyRef.current;
    if (node) node.scrollTop = where === 'top' ? 0 : node.scrollHeight;
  });

  // Shows conversation `id` for `owner` in `mode`, leaving the draft as it is. The history shown
  // stays until the reply when it is the same conversation's.
  const showConversation = useCallback((id, owner, nextMode) => {
    const state = live.current;
    if (state.open?.id !== id || state.open.owner !== owner) setThread(null);
    state.open = { id, owner };
    setRecipient(null);
    setFirstUnread(null);
    setMode(nextMode, nextMode === 'unread' ? { focus: 'unread' } : {});
    return loadThread(state.query);
  }, [loadThread, setThread, setMode]);

  const openConversation = (id, nextMode) => guard(async () => {
    const state = live.current;
    setModal(null);
    setDraft(null);
    setThread(null);
    onComposerDirty(false);
    const reply = await showConversation(id, state.snapshot.accountKey, nextMode);
    if (!reply) return;
    const items = reply.items;
    if (nextMode === 'unread' && items.length) {
      // Later reloads keep this window rather than jumping to the newest messages.
      state.query = items[0].seq > 1 ? { after: items[0].seq - 1 } : { before: items.at(-1).seq + 1 };
    }
    const readThrough = Number(reply.conversation?.readThrough ?? 0);
    setFirstUnread(items.find((m) => !m.isSelf && m.seq > readThrough)?.seq ?? null);
    setDraft({ id: newRequestKey(), accountKey: reply.accountKey, displayName: String(reply.profile?.displayName ?? ''),
      conversationId: reply.conversation?.id, identitySharedBySelf: Boolean(reply.conversation?.identitySharedBySelf) });
    scrollHistory(nextMode === 'unread' ? 'top' : 'bottom');
  });

  const page = async (query, nextMode, where) => {
    setMode(nextMode, query);
    if (nextMode === 'latest') setFirstUnread(null);
    const reply = await loadThread(query);
    if (reply) scrollHistory(where);
  };

  const acknowledge = useCallback(async (read) => {
    const state = live.current;
    const shown = state.thread;
    const open = state.open;
    const newest = listOf(shown?.items).at(-1);
    if (!open || !newest || open.owner !== state.snapshot.accountKey || shown?.conversation?.id !== open.id) return;
    if (read && (!visible() || !document.hasFocus() || !state.endVisible)) return;
    const key = `${open.owner}:${open.id}:${newest.id}:${read}`;
    const through = Number((read ? shown.conversation.readThrough : shown.conversation.deliveredThrough) ?? 0);
    if (state.acks.has(key) || through >= Number(newest.seq)) return;
    state.acks.add(key);
    try {
      const reply = await request('ack', { conversationId: open.id, messageId: newest.id, read, accountKey: open.owner });
      if (state.open?.id !== open.id || state.open.owner !== open.owner || state.snapshot.accountKey !== open.owner) return;
      const current = state.thread;
      if (current?.conversation?.id === open.id) {
        const raise = (field) => Math.max(Number(current.conversation[field] ?? 0), Number(reply?.[field] ?? 0));
        setThread({ ...current, conversation: { ...current.conversation, readThrough: raise('readThrough'), deliveredThrough: raise('deliveredThrough') } });
      }
      if (read) loadInbox({ quiet: true });
    } catch {
      state.acks.delete(key);
    }
  }, [request, loadInbox, setThread]);

  useEffect(() => {
    if (threadReply) acknowledge(false);
  }, [threadReply, acknowledge]);

  useEffect(() => {
    const node = endRef.current;
    const root = historyRef.current;
    live.current.endVisible = false;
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

  const watch = useCallback(async (open) => {
    const state = live.current;
    const generation = state.generation;
    state.watching = true;
    try {
      const reply = await request('watch', { id: open.id });
      if (generation !== state.generation || state.open?.id !== open.id) return;
      if (reply?.accountKey !== open.owner || state.snapshot.accountKey !== open.owner) {
        dropConversation(true);
        loadInbox({ quiet: true });
        return;
      }
      const { conversation, ...inbox } = reply;
      setSnapshot({ ...state.snapshot, ...inbox, accountKey: state.snapshot.accountKey, items: state.snapshot.items });
      const shown = state.thread;
      if (!shown || shown.conversation?.id !== open.id) return;
      const lastSeq = lastSeqOf(shown);
      const newer = Number(conversation?.latestSeq ?? 0) > lastSeq;
      if (newer && state.mode === 'latest' && state.endVisible && document.hasFocus()) {
        const reloaded = await loadThread({}, { quiet: true });
        if (reloaded) scrollHistory('bottom');
        return;
      }
      const merged = { ...shown.conversation, ...(conversation && typeof conversation === 'object' ? conversation : {}) };
      setThread({ ...shown, conversation: merged, nextAfter: newer ? lastSeq : shown.nextAfter, items: withDelivery(shown.items, merged) });
    } catch (failure) {
      if (generation !== state.generation || state.open?.id !== open.id) return;
      setError(messageOf(failure));
      if (CLOSES_THREAD.includes(failure?.status)) {
        dropConversation();
        loadInbox({ quiet: true });
      }
    } finally {
      state.watching = false;
    }
  }, [request, dropConversation, loadInbox, loadThread, setSnapshot, setThread]);

  useEffect(() => {
    const timer = setInterval(() => {
      const state = live.current;
      if (!visible() || state.composerPending || state.actionPending || state.watching || state.threadLoad) return;
      const inboxDue = !state.open || Date.now() - state.lastSnapshot >= Math.max(20000, pollMs);
      if (state.inFlight === 0 && !state.extraPage && !state.snapshot.nextCursor && inboxDue) loadInbox({ quiet: true });
      if (state.open) watch(state.open);
    }, pollMs);
    return () => clearInterval(timer);
  }, [pollMs, loadInbox, watch]);

  const newMessage = (handle = '') => {
    const state = live.current;
    if (!state.snapshot.connected) return onConnect();
    if (!state.snapshot.profile) return onProfileSetup();
    return guard(() => {
      setDraft(null);
      onComposerDirty(false);
      setModal({ kind: 'lookup', handle, key: newRequestKey() });
    });
  };

  useEffect(() => {
    const state = live.current;
    if (loading || state.initialHandled || !initialHandle || !snapshot.connected || !snapshot.profile) return;
    state.initialHandled = true;
    newMessage(initialHandle);
  }); // eslint-disable-line react-hooks/exhaustive-deps

  const chooseMember = (found) => {
    setModal(null);
    if (found.conversationId) {
      openConversation(found.conversationId, 'latest');
      return;
    }
    const state = live.current;
    state.generation += 1;
    state.open = null;
    setThread(null);
    setFirstUnread(null);
    setRecipient(found);
    setDraft({ id: newRequestKey(), recipientId: found.recipientId, accountKey: state.snapshot.accountKey,
      displayName: String(state.snapshot.profile?.displayName ?? ''), identitySharedBySelf: false });
  };

  const saved = async (message, account) => {
    const state = live.current;
    if (account !== state.snapshot.accountKey) {
      setDraft(null);
      setNotice('The message was saved for your previously connected account.');
      loadInbox({ quiet: true });
      return;
    }
    const reply = await showConversation(message.conversationId, account, 'latest');
    if (reply) {
      const conversationId = reply.conversation?.id ?? message.conversationId;
      setDraft((current) => {
        if (!current) {
          return { id: newRequestKey(), accountKey: reply.accountKey, displayName: String(reply.profile?.displayName ?? ''), conversationId,
            identitySharedBySelf: Boolean(reply.conversation?.identitySharedBySelf) };
        }
        const { recipientId, ...kept } = current; // eslint-disable-line no-unused-vars
        return { ...kept, conversationId, identitySharedBySelf: true };
      });
    }
    setNotice('Message saved. Delivery and read state update only after the other participant acknowledges it.');
    loadInbox({ quiet: true });
    scrollHistory('bottom');
  };

  const restore = async () => {
    const state = live.current;
    const original = state.draft;
    if (!original) return;
    setRestoring(true);
    setError('');
    try {
      let conversationId = original.conversationId || '';
      let found = null;
      if (!conversationId) {
        found = await request('lookup', { recipientId: original.recipientId });
        if (found?.accountKey !== original.accountKey || state.snapshot.accountKey !== original.accountKey) return;
        conversationId = found.conversationId || '';
      }
      if (conversationId) {
        const reply = await showConversation(conversationId, original.accountKey, 'latest');
        if (reply) {
          setDraft((current) => (current?.id === original.id ? { ...current, conversationId: reply.conversation?.id ?? conversationId,
            identitySharedBySelf: Boolean(reply.conversation?.identitySharedBySelf) } : current));
        }
      } else {
        state.generation += 1;
        state.open = null;
        setThread(null);
        setRecipient(found);
      }
      setNotice('Conversation restored for the original account. Your draft is kept; nothing was sent.');
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setRestoring(false);
    }
  };

  const back = () => guard(() => {
    dropConversation(false);
    onComposerDirty(false);
  });

  const openAction = (type, payload, extra = {}) => setModal({ kind: 'action',
    action: { type, payload, accountKey: live.current.snapshot.accountKey, requestKey: newRequestKey(), ...extra } });
  const conversation = threadReply?.conversation || null;
  const threadAction = (type) => {
    if (!conversation) return;
    openAction(type, type === 'unblock' ? { conversationId: conversation.id, blockId: conversation.ownBlockId } : { conversationId: conversation.id });
  };
  const reloadOpenQuietly = () => {
    if (live.current.open) loadThread(live.current.query, { quiet: true });
  };
  const closeAction = (action) => {
    setModal(null);
    onActionDirty(false);
    onActionPending(false);
    if (action.type === 'unblock') reloadOpenQuietly();
  };
  const actionDone = (result, account) => {
    const action = modal?.action;
    setModal(null);
    onActionDirty(false);
    onActionPending(false);
    if (account === live.current.snapshot.accountKey) {
      setNotice(result?.replayed ? 'Your earlier action was saved. The conversation shows its current state.'
        : ACTION_NOTICES[result?.state] || BLOCKED_NOTICE);
      reloadOpenQuietly();
    } else {
      setNotice('The action was saved for your previous account.');
      if (action?.type === 'unblock') reloadOpenQuietly();
    }
    loadInbox({ quiet: true });
  };

  const connected = Boolean(snapshot.connected);
  const profile = snapshot.profile || null;
  const draftShown = Boolean(draft && ((draft.conversationId && conversation?.id === draft.conversationId)
    || (draft.recipientId && recipient?.recipientId === draft.recipientId)));
  const ownDraft = Boolean(draft && draft.accountKey === snapshot.accountKey);
  const orphan = Boolean(draft && (!ownDraft || !draftShown));
  // A draft keeps the panes: its text stays in this window whatever the connection says.
  const panel = draft || (connected && profile) ? null : (
    <MessageEntryPanel snapshot={snapshot} loading={loading} error={error} connectionLabel={connectionLabel} profileSetupLabel={profileSetupLabel}
      onConnect={onConnect} onProfileSetup={onProfileSetup} onRefresh={() => loadInbox({ reset: true })} />
  );
  const canSend = ownDraft && draftShown && (conversation ? conversation.canSend === true : recipient?.canSend !== false);
  const showPane = Boolean(threadReply || recipient || draft || threadLoading);

  const pane = showPane ? (
    <MessageThread threadReply={threadReply} recipient={recipient} threadLoading={threadLoading} mode={mode} firstUnread={firstUnread}
      projects={listOf(snapshot.projects)} pending={pending} avatarRequest={avatarRequest} historyRef={historyRef} endRef={endRef}
      onBack={back} onOpenProfile={onOpenProfile} onAction={threadAction} onPage={page}
      onReport={(message) => openAction('report', { messageId: message.id }, { message })}>
      {draft && ownDraft && !draftShown && profile ? (
        <div className="message-restore">
          <p>Your original account is connected. Restore this conversation to check the recipient and current permissions.</p>
          <button type="button" className="people-button secondary" disabled={restoring || pending} onClick={restore}>
            {restoring ? 'Restoring…' : 'Restore conversation'}
          </button>
        </div>
      ) : null}
      {draft ? (
        <MessageComposer key={draft.id} draft={draft} accountKey={snapshot.accountKey} profile={profile} projects={listOf(snapshot.projects)}
          request={request} onSaved={saved} onDirty={onComposerDirty} onPending={onComposerPending} canSend={canSend} suspended={!draftShown}
          peerIsFriend={Boolean(conversation ? conversation.isFriend : recipient?.isFriend)}
          unavailableReason={String(conversation?.sendUnavailableReason || recipient?.sendUnavailableReason || '')} />
      ) : null}
    </MessageThread>
  ) : (
    <div className="message-thread-empty">
      <h2>Start with a hello.</h2>
      <p>Select a conversation or find a member. Their inbox preferences and your blocks always apply.</p>
      <button type="button" className="people-button" disabled={pending || loading} onClick={() => newMessage()}>New message</button>
    </div>
  );

  const identity = `${String(profile?.displayName ?? '')} · @${String(profile?.handle ?? '')}`;
  return (
    <section className={`people messages${orphan ? ' has-orphan-draft' : ''}`} data-message-ready={loading ? 'loading' : 'ready'}>
      <header className="people-heading messages-heading">
        <div>
          <p className="people-kicker">Private conversations. Shared possibilities.</p>
          <h1 tabIndex={-1}>Talk shop. Stay in touch.</h1>
          <p className="people-lead">Keep in touch with players and modders, with room for the details.</p>
        </div>
        <div className="messages-heading-actions">
          {accountSlot}
          <button type="button" className="people-button secondary" disabled={pending} onClick={onConnect}>{connectionLabel}</button>
          <button type="button" className="people-button" disabled={pending || loading} onClick={() => newMessage()}>New message</button>
        </div>
      </header>
      {connected && profile ? (
        <div className="message-identity">
          <p title={identity}>Connected as <strong>{String(profile.displayName ?? '')}</strong> · @{String(profile.handle ?? '')}</p>
          <button type="button" className="people-button secondary" onClick={onProfileSetup}>{profileSetupLabel}</button>
          {snapshot.isModerator ? (
            <button type="button" className="people-button secondary" disabled={pending} onClick={() => setQueueOpen(true)}>Review message reports</button>
          ) : null}
          {profile.status === 'hidden' ? (
            <p className="message-moderated">
              Your profile is under moderation. You can read history, manage blocks and report messages. New messages are unavailable.
            </p>
          ) : null}
        </div>
      ) : null}
      {notice && !error ? <p className="people-feedback" role="status">{notice}</p> : null}
      {error ? (
        <div className="people-feedback error" role="alert">
          <p>{error}</p>
          <button type="button" className="people-button secondary" disabled={pending} onClick={() => loadInbox({ reset: true })}>Refresh inbox</button>
        </div>
      ) : null}
      {panel || (
        <div className={`messages-layout${showPane ? ' has-conversation' : ''}`}>
          <MessageInbox snapshot={snapshot} loading={loading} pending={pending} searchText={searchText} onSearchText={typeSearch}
            onSearch={() => loadInbox({ reset: true })} openId={live.current.open?.id ?? ''} onOpen={openConversation}
            onMore={() => loadInbox({ after: snapshot.nextCursor })} onFind={() => newMessage()} avatarRequest={avatarRequest} />
          <section className="message-thread" aria-label="Private conversation">{pane}</section>
        </div>
      )}
      <p className="messages-privacy">
        Sent means saved by the server. Delivered means the recipient’s client acknowledged it. Read requires an acknowledgement from their
        visible, focused conversation. No presence or typing status is inferred.{' '}
        <a href="/desktop-privacy" target="_blank" rel="noopener noreferrer">Privacy details ↗</a>
      </p>
      {modal?.kind === 'lookup' ? (
        <ConversationLookupDialog key={modal.key} initialHandle={modal.handle} accountKey={snapshot.accountKey} request={request}
          avatarRequest={avatarRequest} onChoose={chooseMember} onClose={() => setModal(null)} />
      ) : null}
      {modal?.kind === 'action' ? (
        <MessageActionDialog key={modal.action.requestKey} action={modal.action} accountKey={snapshot.accountKey} request={request}
          onClose={() => closeAction(modal.action)} onDone={actionDone} onDirty={onActionDirty} onPending={onActionPending} />
      ) : null}
      {queueOpen ? (
        <MessageReportQueue request={request} accountKey={snapshot.accountKey} onClose={() => setQueueOpen(false)}
          onReview={(report, decision) => {
            setQueueOpen(false);
            openAction('moderate', { reportId: report.id, revision: report.revision, decision }, { report });
          }} />
      ) : null}
      {leave.dialog}
    </section>
  );
}
