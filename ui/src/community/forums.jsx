// The Discussions screen: public discussions about catalogue projects over the discussions area
// of the web service, with avatars from the profiles area.
import { useCallback, useState } from 'react';
import { invoke, failureText } from '../host/bridge.js';
import { useCommunityContext, useCommunityRequests } from './kit/useCommunityContext.js';
import { ForumsView } from './forums/ForumsView.jsx';
import { ForumConnectionDialog } from './forums/ForumConnectionDialog.jsx';
import { FORUM_PROJECTS } from './forums/forumProjects.js';

export function ForumsPage({ initialProject }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const { request, avatarRequest } = useCommunityRequests('discussions');
  const [connecting, setConnecting] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const [portalError, setPortalError] = useState('');

  const portal = useCallback((command, args = {}) => {
    setPortalError('');
    invoke(command, args).catch((failure) => setPortalError(failureText(failure)));
  }, []);
  const onProfileSetup = useCallback(() => portal('open_people_portal'), [portal]);
  const onOpenProfile = useCallback((handle) => portal('open_people_profile', { handle }), [portal]);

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
