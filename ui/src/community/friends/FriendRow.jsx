import { FriendContact } from './FriendContact.jsx';

export function FriendRow({ row, blockedView, disabled, avatarRequest, onOpenProfile, onRun, onConfirm, onReport, onMessage }) {
  const relationship = { relationshipId: row.id, revision: row.revision };
  const canMessage = row.mayRemove && onMessage && row.contact?.handle;
  return (
    <li className="friend-row">
      <FriendContact contact={row.contact} avatarRequest={avatarRequest} onOpenProfile={onOpenProfile} />
      <div className="friend-row-actions">
        {blockedView ? (
          <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onConfirm('unblock', row)}>Unblock</button>
        ) : (
          <>
            {row.mayAccept ? (
              <button type="button" className="people-button" disabled={disabled}
                onClick={() => onRun('accept', { ...relationship, shareIdentity: true })}>Accept request</button>
            ) : null}
            {row.mayDecline ? (
              <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onRun('decline', relationship)}>Decline</button>
            ) : null}
            {row.mayCancel ? (
              <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onRun('cancel', relationship)}>Cancel request</button>
            ) : null}
            {canMessage ? (
              <button type="button" className="people-button" disabled={disabled} onClick={() => onMessage(row.contact.handle)}>Message</button>
            ) : null}
            {row.mayRemove ? (
              <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onConfirm('remove', row)}>Remove friend</button>
            ) : null}
            <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onConfirm('block', row)}>Block</button>
          </>
        )}
        <button type="button" className="friend-report-link" disabled={disabled} onClick={() => onReport(row)}>Report member</button>
        {row.mayAccept ? <p className="friend-row-sharing">Accepting shares your contact name and handle.</p> : null}
      </div>
    </li>
  );
}
