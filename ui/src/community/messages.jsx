// The Messages screen: a private inbox and conversations over the messages area of the web
// service, with avatars from the profiles area.
import { useCallback, useState } from 'react';
import { useCommunityContext, useCommunityRequests } from './kit/useCommunityContext.js';
import { usePortalCommand } from './kit/usePortalCommand.js';
import { CommunityConnectionDialog } from './kit/CommunityConnectionDialog.jsx';
import { MessagesView } from './messages/MessagesView.jsx';

export function MessagesPage({ initialHandle, onOpenPeople }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const { request, avatarRequest } = useCommunityRequests('messages');
  const [connecting, setConnecting] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const { portal, portalError, onOpenProfile } = usePortalCommand();
  const onProfileSetup = useCallback(() => (onOpenPeople ? onOpenPeople() : portal('open_people_portal')), [onOpenPeople, portal]);

  return (
    <div className="native-messages">
      <MessagesView request={request} avatarRequest={avatarRequest} onConnect={() => setConnecting(true)} connectionLabel="Connection"
        refreshKey={refreshKey} registerLeaveGuard={registerLeaveGuard} initialHandle={initialHandle} onOpenProfile={onOpenProfile}
        profileSetupLabel={onOpenPeople ? 'Open profile settings' : 'Open profile settings ↗'} onProfileSetup={onProfileSetup} />
      {connecting ? (
        <CommunityConnectionDialog title="Connect Messages access"
          description="Open your signed-in Messages page and approve its permissions, then paste the one-time code here. Older profile, discussion and Friends codes do not include private Messages."
          openCommand="open_messages_portal" request={request} requiredLabel="Messages access" native={native}
          offline={Boolean(settings.offline)} onChanged={() => setRefreshKey((key) => key + 1)} onClose={() => setConnecting(false)} />
      ) : portalError ? (
        <div className="people messages"><p className="people-feedback error" role="alert">{portalError}</p></div>
      ) : null}
    </div>
  );
}
