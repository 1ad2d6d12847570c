// The Friends screen: the connected member's private contacts over the friends area of the web
// service, with avatars from the profiles area.
import { useCallback, useState } from 'react';
import { useCommunityContext, useCommunityRequests } from './kit/useCommunityContext.js';
import { usePortalCommand } from './kit/usePortalCommand.js';
import { CommunityConnectionDialog } from './kit/CommunityConnectionDialog.jsx';
import { FriendsView } from './friends/FriendsView.jsx';

export function FriendsPage({ initialHandle, onMessage, onOpenPeople }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const { request, avatarRequest } = useCommunityRequests('friends');
  const [connecting, setConnecting] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const { portal, portalError, onOpenProfile } = usePortalCommand();
  const onProfileSetup = useCallback(() => (onOpenPeople ? onOpenPeople() : portal('open_people_portal')), [onOpenPeople, portal]);

  return (
    <>
      <FriendsView request={request} avatarRequest={avatarRequest} onMessage={onMessage} initialHandle={initialHandle}
        onConnect={() => setConnecting(true)} connectionLabel="Connection" refreshKey={refreshKey}
        registerLeaveGuard={registerLeaveGuard}
        profileSetupLabel={onOpenPeople ? 'Open profile settings' : 'Open profile settings ↗'}
        onProfileSetup={onProfileSetup} onOpenProfile={onOpenProfile} />
      {connecting ? (
        <CommunityConnectionDialog title="Connect Friends access"
          description="Open your signed-in Friends page and approve its permissions, then paste the one-time code here. Older profile and discussion codes do not include Friends."
          openCommand="open_friends_portal" request={request} requiredLabel="Friends access" native={native}
          offline={Boolean(settings.offline)} onChanged={() => setRefreshKey((key) => key + 1)} onClose={() => setConnecting(false)} />
      ) : portalError ? (
        <div className="people friend-portal"><p className="people-feedback error" role="alert">{portalError}</p></div>
      ) : null}
    </>
  );
}
