// The Creators screen: storefronts of the people behind the projects, their updates, the user's
// own workspaces and team tools, over the creators area of the web service.
import { useCallback, useMemo, useState } from 'react';
import { invoke } from '../host/bridge.js';
import { CommunityConnectionDialog } from './kit/CommunityConnectionDialog.jsx';
import { useCommunityContext } from './kit/useCommunityContext.js';
import { usePortalCommand } from './kit/usePortalCommand.js';
import { CreatorsView } from './creators/CreatorsView.jsx';
import { createCreatorsRequest } from './creators/creatorRequest.js';

const CONNECTION = {
  title: 'Connect Creator workspace access',
  description: 'Open your signed-in Creators page, review its permissions and create a one-time code. Existing collection and community codes do not gain Creator workspace access. Private Messages are a separate optional choice on that page.',
  requiredLabel: 'Creator workspace access',
};

export function CreatorsPage({ onOpenPeople, onOpenGame, onOpenForum }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const offline = Boolean(settings.offline);
  const request = useMemo(() => createCreatorsRequest({ native, offline }), [native, offline]);
  const [connecting, setConnecting] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  const { portalError: commandError, setPortalError: setCommandError, openProject: openGame, openProfileShowingErrors: openProfile } =
    usePortalCommand({ onOpenGame });
  const chooseImage = useCallback(async () => {
    const picture = await invoke('choose_creator_image', {});
    return typeof picture === 'string' && picture ? picture : null;
  }, []);

  return (
    <div className="native-creators">
      <CreatorsView request={request} chooseImage={chooseImage} connecting={connecting} onConnect={() => setConnecting(true)}
        refreshKey={refreshKey} registerLeaveGuard={registerLeaveGuard} onOpenGame={openGame} onOpenForum={onOpenForum}
        onOpenProfile={openProfile} onProfileSetup={() => onOpenPeople?.()} onError={setCommandError} />
      {commandError ? <p className="people-feedback error creator-command-error" role="alert">{commandError}</p> : null}
      {connecting ? (
        <CommunityConnectionDialog {...CONNECTION} openCommand="open_creators_portal" request={request} native={native} offline={offline}
          onChanged={() => setRefreshKey((key) => key + 1)} onClose={() => setConnecting(false)} />
      ) : null}
    </div>
  );
}
