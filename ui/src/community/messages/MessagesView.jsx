// The private inbox and the open conversation. Everything shown belongs to an account: the inbox
// to its snapshot's key, the conversation to the key it was opened under, the draft to the key
// it started with. A generation number orders thread traffic so a late reply never lands in
// another conversation; the inbox is polled quietly and the open conversation watched.
import { MessageEntryPanel } from './MessageEntryPanel.jsx';
import { MessageInbox } from './MessageInbox.jsx';
import { MessagesDialogs } from './MessagesDialogs.jsx';
import { MessagesHeading } from './MessagesHeading.jsx';
import { MessageThreadPane } from './MessageThreadPane.jsx';
import { useConversationFlows } from './useConversationFlows.js';
import { useConversationWatch } from './useConversationWatch.js';
import { useInboxLoading } from './useInboxLoading.js';
import { useMessageActions } from './useMessageActions.js';
import { useMessagesState } from './useMessagesState.js';
import { useReadReceipts } from './useReadReceipts.js';
import { useThreadLoading } from './useThreadLoading.js';

export function MessagesView({ request, avatarRequest, onConnect, connectionLabel, refreshKey, registerLeaveGuard,
  profileSetupLabel, onProfileSetup, onOpenProfile, initialHandle = '', pollMs = 5000, accountSlot = null }) {
  const m = useMessagesState(registerLeaveGuard);
  const loadInbox = useInboxLoading(m, request, refreshKey);
  const { loadThread, scrollHistory, showConversation, page } = useThreadLoading(m, request, loadInbox);
  useReadReceipts(m, request, loadInbox);
  useConversationWatch(m, request, { loadInbox, loadThread, scrollHistory }, pollMs);
  const flows = useConversationFlows(m, request, { loadInbox, showConversation, scrollHistory },
    { onConnect, onProfileSetup, initialHandle });
  const actions = useMessageActions(m, { loadInbox, loadThread });

  const { snapshot, loading, error, notice, pending, draft, threadReply, recipient, threadLoading } = m;
  const conversation = threadReply?.conversation || null;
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
  const showPane = Boolean(threadReply || recipient || draft || threadLoading);

  return (
    <section className={`people messages${orphan ? ' has-orphan-draft' : ''}`} data-message-ready={loading ? 'loading' : 'ready'}>
      <MessagesHeading snapshot={snapshot} loading={loading} pending={pending} accountSlot={accountSlot} connectionLabel={connectionLabel}
        profileSetupLabel={profileSetupLabel} onConnect={onConnect} onNewMessage={() => flows.newMessage()} onProfileSetup={onProfileSetup}
        onOpenQueue={() => m.setQueueOpen(true)} />
      {notice && !error ? <p className="people-feedback" role="status">{notice}</p> : null}
      {error ? (
        <div className="people-feedback error" role="alert">
          <p>{error}</p>
          <button type="button" className="people-button secondary" disabled={pending} onClick={() => loadInbox({ reset: true })}>Refresh inbox</button>
        </div>
      ) : null}
      {panel || (
        <div className={`messages-layout${showPane ? ' has-conversation' : ''}`}>
          <MessageInbox snapshot={snapshot} loading={loading} pending={pending} searchText={m.searchText} onSearchText={m.typeSearch}
            onSearch={() => loadInbox({ reset: true })} openId={m.live.current.open?.id ?? ''} onOpen={flows.openConversation}
            onMore={() => loadInbox({ after: snapshot.nextCursor })} onFind={() => flows.newMessage()} avatarRequest={avatarRequest} />
          <section className="message-thread" aria-label="Private conversation">
            <MessageThreadPane m={m} request={request} avatarRequest={avatarRequest} onOpenProfile={onOpenProfile} flows={flows}
              actions={actions} page={page} loadingInbox={loading} showPane={showPane} draftShown={draftShown} ownDraft={ownDraft} />
          </section>
        </div>
      )}
      <p className="messages-privacy">
        Sent means saved by the server. Delivered means the recipient’s client acknowledged it. Read requires an acknowledgement from their
        visible, focused conversation. No presence or typing status is inferred.{' '}
        <a href="/desktop-privacy" target="_blank" rel="noopener noreferrer">Privacy details ↗</a>
      </p>
      <MessagesDialogs m={m} request={request} avatarRequest={avatarRequest} flows={flows} actions={actions} />
      {m.leave.dialog}
    </section>
  );
}
