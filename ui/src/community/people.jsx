// The People screen: public profiles, one member's profile, the member's own profile editor and
// the administrators' report review, all over the profiles area of the web service.
import { useCallback, useState } from 'react';
import { invoke } from '../host/bridge.js';
import { useCommunityContext, useCommunityRequests } from './kit/useCommunityContext.js';
import { CommunityConnectionDialog } from './kit/CommunityConnectionDialog.jsx';
import { PeopleView } from './people/PeopleView.jsx';

// Profile access is asked for by its own code: one that grants the collection alone is refused,
// and this page offers no disconnect.
const PEOPLE_CONNECTION = {
  title: 'Connect profile access',
  description: 'Open your signed-in People page, choose “Connect profile to Dorvo”, and allow profile access. Paste the one-time '
    + 'code below. Your connection lasts up to eight hours, stays in memory and clears when the app closes.',
  openCommand: 'open_people_portal',
  openLabel: 'Open profile account ↗',
  refusal: 'This code only grants collection access. Create a new code on the People page with profile access selected.',
  refusedWhen: (snapshot) => Boolean(snapshot?.needsCommunityGrant),
  disconnectNote: null,
};

export function PeoplePage({ onAddFriend, onMessage }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const { request } = useCommunityRequests('people');
  const [open, setOpen] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);

  const openDialog = useCallback(() => setOpen(true), []);
  const chooseImage = useCallback(() => invoke('choose_profile_avatar', {}), []);
  const accountSlot = useCallback(({ pending }) => (
    <button type="button" className="people-button secondary" disabled={pending} onClick={openDialog}>Connection</button>
  ), [openDialog]);

  return (
    <>
      <PeopleView onAddFriend={onAddFriend} onMessage={onMessage} request={request} onSignIn={openDialog}
        accountSlot={accountSlot} chooseImage={chooseImage} registerLeaveGuard={registerLeaveGuard} refreshKey={refreshKey} />
      {open ? (
        <CommunityConnectionDialog {...PEOPLE_CONNECTION} request={request} native={native} offline={Boolean(settings.offline)}
          onClose={() => setOpen(false)} onConnected={() => setRefreshKey((key) => key + 1)} />
      ) : null}
    </>
  );
}
