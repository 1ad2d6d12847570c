// The Curators screen: guides that recommend catalogue projects, the followed feed, the user's
// curator workspaces and the moderators' review, over the curators area of the web service. A
// guide lives on a creator workspace, so its branding and team tools use the creators area.
import { useCallback, useMemo, useState } from 'react';
import { invoke } from '../host/bridge.js';
import { useCommunityContext } from './kit/useCommunityContext.js';
import { usePortalCommand } from './kit/usePortalCommand.js';
import { CommunityConnectionDialog } from './kit/CommunityConnectionDialog.jsx';
import { createCuratorRequest, createCuratorToolsRequest } from './curators/curatorRequest.js';
import { CuratorsView } from './curators/CuratorsView.jsx';

export function CuratorsPage({ onOpenPeople, onOpenGame, onOpenForum, onOpenCreators }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const offline = Boolean(settings.offline);
  const request = useMemo(() => createCuratorRequest({ native, offline }), [native, offline]);
  const toolsRequest = useMemo(() => createCuratorToolsRequest({ native, offline }), [native, offline]);
  const [connecting, setConnecting] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const { portalError: openError, openProject, openProfileShowingErrors: openProfile } = usePortalCommand({ onOpenGame });
  const chooseImage = useCallback(() => invoke('choose_creator_image', {}), []);

  return (
    <div className="native-creators native-curators">
      <CuratorsView request={request} toolsRequest={toolsRequest} chooseImage={chooseImage} registerLeaveGuard={registerLeaveGuard}
        refreshKey={refreshKey} connecting={connecting} onConnect={() => setConnecting(true)}
        onOpenGame={openProject} onOpenForum={onOpenForum} onOpenProfile={openProfile} onProfileSetup={onOpenPeople}
        onOpenCreators={onOpenCreators} />
      {openError ? <p className="people-feedback error" role="alert">{openError}</p> : null}
      {connecting ? (
        <CommunityConnectionDialog
          title="Connect Curator access"
          description="Open your signed-in Curators page and approve a new one-time code for Curators and workspace tools. Older Creator codes do not gain Curator access. Private Messages remain a separate optional choice."
          requiredLabel="Curator access"
          openCommand="open_curators_portal"
          request={request}
          native={native}
          offline={offline}
          onChanged={() => setRefreshKey((key) => key + 1)}
          onClose={() => setConnecting(false)}
        />
      ) : null}
    </div>
  );
}
