// The right pane: the open conversation or pending recipient with the draft's composer, or the
// invitation to start one.
import { listOf } from '../kit/lists.js';
import { MessageComposer } from './MessageComposer.jsx';
import { MessageThread } from './MessageThread.jsx';

export function MessageThreadPane({ m, request, avatarRequest, onOpenProfile, flows, actions, page, loadingInbox, showPane, draftShown,
  ownDraft }) {
  const { snapshot, threadReply, recipient, threadLoading, mode, firstUnread, pending, historyRef, endRef, draft, restoring } = m;
  if (!showPane) {
    return (
      <div className="message-thread-empty">
        <h2>Start with a hello.</h2>
        <p>Select a conversation or find a member. Their inbox preferences and your blocks always apply.</p>
        <button type="button" className="people-button" disabled={pending || loadingInbox} onClick={() => flows.newMessage()}>New message</button>
      </div>
    );
  }
  const conversation = threadReply?.conversation || null;
  const profile = snapshot.profile || null;
  const canSend = ownDraft && draftShown && (conversation ? conversation.canSend === true : recipient?.canSend !== false);
  return (
    <MessageThread threadReply={threadReply} recipient={recipient} threadLoading={threadLoading} mode={mode} firstUnread={firstUnread}
      projects={listOf(snapshot.projects)} pending={pending} avatarRequest={avatarRequest} historyRef={historyRef} endRef={endRef}
      onBack={flows.back} onOpenProfile={onOpenProfile} onAction={actions.threadAction} onPage={page}
      onReport={(message) => actions.openAction('report', { messageId: message.id }, { message })}>
      {draft && ownDraft && !draftShown && profile ? (
        <div className="message-restore">
          <p>Your original account is connected. Restore this conversation to check the recipient and current permissions.</p>
          <button type="button" className="people-button secondary" disabled={restoring || pending} onClick={flows.restore}>
            {restoring ? 'Restoring…' : 'Restore conversation'}
          </button>
        </div>
      ) : null}
      {draft ? (
        <MessageComposer key={draft.id} draft={draft} accountKey={snapshot.accountKey} profile={profile} projects={listOf(snapshot.projects)}
          request={request} onSaved={flows.saved} onDirty={m.onComposerDirty} onPending={m.onComposerPending} canSend={canSend}
          suspended={!draftShown} peerIsFriend={Boolean(conversation ? conversation.isFriend : recipient?.isFriend)}
          unavailableReason={String(conversation?.sendUnavailableReason || recipient?.sendUnavailableReason || '')} />
      ) : null}
    </MessageThread>
  );
}
