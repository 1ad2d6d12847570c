// A member as the Friends page shows them: avatar, name, handle and what kind of contact it is.
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';

function contactLine(contact) {
  if (contact.nameWhenBlocked) return 'Name saved when blocked';
  if (contact.available === false) return 'Member unavailable';
  return contact.isPublic ? 'Public profile' : 'Private profile · contact identity only';
}

export function FriendContact({ contact = {}, avatarRequest, onOpenProfile, compact = false }) {
  const publicProfile = contact.available !== false && contact.isPublic && contact.handle && !contact.nameWhenBlocked;
  return (
    <div className={`friend-contact${compact ? ' compact' : ''}`}>
      <CommunityAvatar profile={contact} request={avatarRequest} />
      <div>
        <strong className="friend-name">{String(contact.displayName ?? '')}</strong>
        {contact.handle ? <span className="friend-handle">@{contact.handle}</span> : null}
        <small className="friend-kind">
          {contactLine(contact)}
          {publicProfile && onOpenProfile ? (
            <button type="button" className="friend-report-link" onClick={() => onOpenProfile(contact.handle)}>View profile ↗</button>
          ) : null}
        </small>
      </div>
    </div>
  );
}
