// A member's avatar: the saved picture when the member has one, else their initials, on their colour.
import { useEffect, useState } from 'react';
import { avatarColour, initials, isAvatarDataUrl } from './avatars.js';

export function CommunityAvatar({ profile, request, large = false, colour, className = '' }) {
  const handle = profile?.handle;
  const version = profile?.avatarVersion;
  const [image, setImage] = useState(null);

  useEffect(() => {
    setImage(null);
    if (!version || !handle || !request) return undefined;
    let current = true;
    request('avatar', { handle })
      .then((reply) => {
        if (current && isAvatarDataUrl(reply?.dataUrl)) setImage(reply.dataUrl);
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [handle, version, request]);

  const classes = ['people-avatar', large ? 'large' : '', `color-${avatarColour(colour ?? profile?.avatarColor)}`, className];
  return (
    <span className={classes.filter(Boolean).join(' ')} aria-hidden="true">
      {image ? (
        <img src={image} alt="" width="96" height="96" onError={() => setImage(null)} />
      ) : (
        initials(profile?.displayName)
      )}
    </span>
  );
}
