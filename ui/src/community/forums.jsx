// The Discussions screen: public discussions about catalogue projects over the discussions area
// of the web service, with avatars from the profiles area.
import { useCallback, useState } from 'react';
import { useCommunityContext, useCommunityRequests } from './kit/useCommunityContext.js';
import { usePortalCommand } from './kit/usePortalCommand.js';
import { ForumsView } from './forums/ForumsView.jsx';
import { CommunityConnectionDialog } from './kit/CommunityConnectionDialog.jsx';
import { FORUM_PROJECTS } from './forums/forumProjects.js';

const FORUM_CONNECTION = {
  title: 'Connect community access',
  description: 'Open your signed-in Discussions page and choose “Connect community access”. Approve its discussion and profile '
    + 'permissions, then paste the one-time code here. Your credential stays in memory for up to eight hours and clears when '
    + 'Dorvo closes.',
  openLabel: 'Open discussion account ↗',
  refusal: 'This code does not include discussion access. Create a new code from the Discussions page.',
  disconnectNote: 'Disconnecting clears collection, profile and discussion access for this app. Any unsaved discussion draft '
    + 'stays in this window.',
};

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
        <CommunityConnectionDialog {...FORUM_CONNECTION} openCommand="open_forum_portal" request={request} native={native}
          offline={Boolean(settings.offline)} onChanged={() => setRefreshKey((key) => key + 1)} onClose={() => setConnecting(false)} />
      ) : portalError ? (
        <div className="people forums"><p className="people-feedback error" role="alert">{portalError}</p></div>
      ) : null}
    </>
  );
}
