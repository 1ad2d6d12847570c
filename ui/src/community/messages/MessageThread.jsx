// The conversation pane: who it is with and what can be done about them, the loaded window of
// the history with its paging, and below it whatever the view puts there (restore, composer).
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { FormattedText } from '../kit/FormattedText.jsx';
import { DELIVERY_EXPLANATIONS, deliveryLabel } from './messageRules.js';
import { listOf } from '../kit/lists.js';

const timeOf = (value) => {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
};

function contactLine(contact) {
  if (contact.nameWhenBlocked) return 'Name saved when blocked';
  return contact.isPublic ? 'Private conversation' : 'Private profile · contact identity only';
}

function ThreadHead({ contact, loaded, conversation, threadLoading, pending, avatarRequest, onBack, onOpenProfile, onAction }) {
  return (
    <div className="message-thread-head">
      <button type="button" className="people-button secondary message-back" onClick={onBack}>← Inbox</button>
      {contact ? (
        <div className="message-thread-person">
          <CommunityAvatar profile={contact} request={avatarRequest} />
          <div>
            <strong>{String(contact.displayName ?? '')}</strong>
            <span>{contactLine(contact)}</span>
          </div>
        </div>
      ) : <h2>{threadLoading ? 'Opening conversation…' : 'Unsent draft'}</h2>}
      <div className="message-thread-actions">
        {contact?.isPublic && contact.handle && !contact.nameWhenBlocked && onOpenProfile ? (
          <button type="button" className="people-button secondary" onClick={() => onOpenProfile(contact.handle)}>Profile ↗</button>
        ) : null}
        {loaded && conversation ? (
          conversation.ownBlockId ? (
            <button type="button" className="people-button secondary" disabled={pending} onClick={() => onAction('unblock')}>Unblock member</button>
          ) : (
            <button type="button" className="people-button secondary" disabled={pending} onClick={() => onAction('block')}>Block member</button>
          )
        ) : null}
      </div>
    </div>
  );
}

function Bubble({ message, contactName, projects, pending, onReport }) {
  const project = message.projectId ? projects.find((p) => p?.id === message.projectId) : null;
  return (
    <article className={`message-bubble ${message.isSelf ? 'self' : 'peer'}`}>
      <p className="message-bubble-meta">
        <strong>{message.isSelf ? 'You' : contactName}</strong>
        {message.projectId ? <span className="message-project">{String(project?.title ?? message.projectId)}</span> : null}
        <time dateTime={String(message.createdAt ?? '')}>{timeOf(message.createdAt)}</time>
      </p>
      <FormattedText text={String(message.body ?? '')} />
      <p className="message-bubble-foot">
        {message.isSelf ? (
          <span title={DELIVERY_EXPLANATIONS[message.delivery] || DELIVERY_EXPLANATIONS.sent}>{deliveryLabel(message.delivery)}</span>
        ) : (
          <button type="button" className="forum-text-button" disabled={pending} onClick={() => onReport(message)}>Report message</button>
        )}
      </p>
    </article>
  );
}

/**
 * `mode` is how the window was chosen ("latest", "older" or "unread"); `onPage(query, mode,
 * where)` loads another window and scrolls to `where` ("top" or "bottom").
 */
export function MessageThread({ threadReply, recipient, threadLoading, mode, firstUnread, projects, pending, avatarRequest,
  historyRef, endRef, onBack, onOpenProfile, onAction, onReport, onPage, children }) {
  const conversation = threadReply?.conversation || null;
  const contact = conversation?.contact || recipient?.contact || null;
  const items = listOf(threadReply?.items);
  const lastSeq = Number(items.at(-1)?.seq ?? 0);
  const newer = mode === 'latest' && Number(conversation?.latestSeq ?? 0) > lastSeq;
  const busy = pending || threadLoading;
  const latest = () => onPage({}, 'latest', 'bottom');
  const contactName = String(contact?.displayName ?? '');
  return (
    <>
      <ThreadHead contact={contact} loaded={Boolean(threadReply)} conversation={conversation} threadLoading={threadLoading}
        pending={pending} avatarRequest={avatarRequest} onBack={onBack} onOpenProfile={onOpenProfile} onAction={onAction} />
      {threadLoading && !threadReply ? <p className="message-loading" role="status">Loading conversation…</p> : null}
      <div className="message-history" ref={historyRef} aria-label="Message history" role="log" tabIndex={-1}>
        {threadReply?.previousBefore ? (
          <div className="message-paging">
            <button type="button" className="people-button secondary" disabled={busy}
              onClick={() => onPage({ before: threadReply.previousBefore }, 'older', 'top')}>Earlier messages</button>
          </div>
        ) : null}
        {recipient && !threadReply ? (
          <p className="message-start-note">
            This conversation starts when your first message is saved. Review the contact identity you share below.
          </p>
        ) : null}
        {items.map((message) => (
          <div key={message.id} className="message-row">
            {firstUnread !== null && message.seq === firstUnread ? <p className="message-unread-marker">Unread messages</p> : null}
            <Bubble message={message} contactName={contactName} projects={projects} pending={pending} onReport={onReport} />
          </div>
        ))}
        {mode !== 'latest' && threadReply ? (
          <div className="message-paging">
            {threadReply.nextAfter ? (
              <button type="button" className="people-button secondary" disabled={busy}
                onClick={() => onPage({ after: threadReply.nextAfter }, mode, 'top')}>Newer messages</button>
            ) : null}
            <button type="button" className="people-button secondary" disabled={busy} onClick={latest}>Go to latest</button>
          </div>
        ) : null}
        <div className="message-read-end" ref={endRef} aria-hidden="true" />
      </div>
      {newer ? (
        <div className="message-new-notice" role="status">
          <span>Newer messages available</span>
          <span aria-hidden="true"> · </span>
          <button type="button" className="forum-text-button" disabled={busy} onClick={latest}>Go to latest</button>
        </div>
      ) : null}
      {children}
    </>
  );
}
