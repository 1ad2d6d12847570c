import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';

export function ProfileCard({ profile, request, onOpen }) {
  const name = String(profile.displayName ?? '');
  return (
    <article className="people-card">
      <CommunityAvatar profile={profile} request={request} />
      <div className="people-card-copy">
        <p className="people-kicker">{profile.creator ? 'Community creator' : 'Community member'}</p>
        <h3><button type="button" className="people-name-button" onClick={onOpen}>{name}</button></h3>
        <p className="people-handle">@{profile.handle}</p>
        <p className="people-excerpt">{profile.bio || 'A member of the recompilation community.'}</p>
      </div>
      <button type="button" className="people-arrow" aria-label={`View ${name}'s profile`} onClick={onOpen}>↗</button>
    </article>
  );
}
