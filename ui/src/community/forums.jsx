// The Discussions screen: public discussions about catalogue projects over the discussions area
// of the web service, with avatars from the profiles area.
import { useCallback, useState } from 'react';
import { useCommunityContext, useCommunityRequests } from './kit/useCommunityContext.js';
import { usePortalCommand } from './kit/usePortalCommand.js';
import { ForumsView } from './forums/ForumsView.jsx';
import { ForumConnectionDialog } from './forums/ForumConnectionDialog.jsx';
import { FORUM_PROJECTS } from './forums/forumProjects.js';

export function ForumsPage({ initialProject }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const { request, avatarRequest } = useCommunityRequests('discussions');
  const [connecting, setConnecting] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const { portal, portalError, onOpenProfile } = usePortalCommand();
  const onProfileSetup = useCallback(() => portal('open_people_portal'), [portal]);

  return (
    <>
      <ForumsView request={request} avatarRequest={avatarRequest} projects={FORUM_PROJECTS} onConnect={() => setConnecting(true)}
        connectionLabel="Connection" onProfileSetup={onProfileSetup} onOpenProfile={onOpenProfile}
        registerLeaveGuard={registerLeaveGuard} initialProject={initialProject} refreshKey={refreshKey} />
      {connecting ? (
        <ForumConnectionDialog request={request} native={native} offline={Boolean(settings.offline)}
          onChanged={() => setRefreshKey((key) => key + 1)} onClose={() => setConnecting(false)} />
      ) : portalError ? (
        <div className="people forums"><p className="people-feedback error" role="alert">{portalError}</p></div>
      ) : null}
    </>
  );
}
