// The People screen: public profiles, one member's profile, the member's own profile editor and
// the administrators' report review, all over the profiles area of the web service.
import { useCallback, useState } from 'react';
import { invoke } from '../host/bridge.js';
import { useCommunityContext, useCommunityRequests } from './kit/useCommunityContext.js';
import { PeopleView } from './people/PeopleView.jsx';
import { PeopleConnectionDialog } from './people/PeopleConnectionDialog.jsx';

export function PeoplePage({ onAddFriend, onMessage }) {
  const { native, settings, registerLeaveGuard } = useCommunityContext();
  const { request } = useCommunityRequests('people');
  const [open, setOpen] = useState(false);
  const [code, setCode] = useState('');
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState('');
  const [refreshKey, setRefreshKey] = useState(0);

  const openDialog = useCallback(() => {
    setError('');
    setOpen(true);
  }, []);
  const close = () => {
    if (connecting) return;
    setCode('');
    setOpen(false);
  };
  const chooseImage = useCallback(() => invoke('choose_profile_avatar', {}), []);
  const accountSlot = useCallback(({ pending }) => (
    <button type="button" className="people-button secondary" disabled={pending} onClick={openDialog}>Connection</button>
  ), [openDialog]);

  return (
    <>
      <PeopleView onAddFriend={onAddFriend} onMessage={onMessage} request={request} onSignIn={openDialog}
        accountSlot={accountSlot} chooseImage={chooseImage} registerLeaveGuard={registerLeaveGuard} refreshKey={refreshKey} />
      {open ? (
        <PeopleConnectionDialog code={code} setCode={setCode} connecting={connecting} setConnecting={setConnecting}
          error={error} setError={setError} request={request} native={native} offline={Boolean(settings.offline)}
          onClose={close} onConnected={() => {
            setOpen(false);
            setRefreshKey((key) => key + 1);
          }} />
      ) : null}
    </>
  );
}
