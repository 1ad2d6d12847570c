// One member's public profile: the band in their colour, who they are, and what can be done.
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { avatarColour } from '../kit/avatars.js';

function joinedText(value) {
  const date = new Date(value);
  if (value === undefined || value === null || Number.isNaN(date.getTime())) return '';
  return `Joined ${date.toLocaleDateString(undefined, { month: 'long', year: 'numeric' })}. `;
}

function ownStatus(profile) {
  if (profile.status === 'hidden') return 'Under moderation';
  return profile.isPublic ? 'Public profile' : 'Private · only you';
}

export function ProfileView({ profile, request, busy, onRefresh, onMessage, onAddFriend, onReport }) {
  return (
    <article className="people-feature">
      <div className={`people-banner color-${avatarColour(profile.avatarColor)}`}>
        <span>{profile.creator ? 'CREATE / RECOMPILE / REPEAT' : 'PLAY / DISCOVER / CONNECT'}</span>
      </div>
      <div className="people-profile-copy">
        <CommunityAvatar profile={profile} request={request} large />
        <div className="people-identity">
          <p className="people-kicker">{profile.creator ? 'Community creator · self-declared' : 'Community member'}</p>
          <h2>{String(profile.displayName ?? '')}</h2>
          <p className="people-handle">@{profile.handle}</p>
        </div>
        <div className="people-profile-actions">
          {profile.isSelf ? (
            <>
              <span className="people-status">{ownStatus(profile)}</span>
              <button type="button" className="people-button secondary" disabled={busy} onClick={onRefresh}>Refresh profile</button>
            </>
          ) : (
            <>
              <button type="button" className="people-button" onClick={() => onMessage?.(profile.handle)}>Message ↗</button>
              <button type="button" className="people-button secondary" onClick={() => onAddFriend?.(profile.handle)}>Add friend ↗</button>
              <button type="button" className="people-link" onClick={onReport}>Report profile</button>
            </>
          )}
        </div>
      </div>
      <p className="people-bio">{profile.bio || 'This member hasn’t added a bio yet.'}</p>
      <p className="people-footnote">
        {joinedText(profile.joinedAt)}Creator labels are self-declared and do not verify selling rights.
      </p>
    </article>
  );
}
