// The Friends screen's body. Every change is a recoverable mutation (see useFriendMutations): it
// carries a fresh requestKey and the account it was started under; when its answer is lost the
// page asks the service whether it was saved, and otherwise keeps it as an uncertain action that
// can be checked or sent again unchanged.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { useFriendsList } from './useFriendsList.js';
import { useFriendMutations } from './useFriendMutations.js';
import { UncertainPanel } from './UncertainPanel.jsx';
import { FriendsDialogs } from './FriendsDialogs.jsx';
import { FriendsListPanel } from './FriendsListPanel.jsx';
import { FriendsSignIn, FriendsProfileSetup } from './FriendsPanels.jsx';

const GUARD_TEXTS = {
  title: 'Keep your report draft?',
  text: 'Your report has unsaved text. Keep editing, or discard the draft and continue.',
};
const INITIAL_HANDLE_NOTICE = 'Connect your account and create a profile to send a friend request. Your profile can stay private.';

export function FriendsView({ request, avatarRequest, onMessage, initialHandle, onConnect, connectionLabel, refreshKey,
  registerLeaveGuard, profileSetupLabel, onProfileSetup, onOpenProfile, accountSlot, pollMs = 20000 }) {
  const [view, setView] = useState('friends');
  const [searchText, setSearchText] = useState('');
  const [query, setQuery] = useState('');
  const [notice, setNotice] = useState('');
  const [modal, setModal] = useState(null);
  const pendingRef = useRef(false);
  const initialHandled = useRef(null);
  const heading = useRef(null);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice, GUARD_TEXTS);
  const { guard, setDirty } = leave;

  const onAccountChange = useCallback((key) => {
    setModal((open) => (open && open.kind !== 'report' && open.accountKey !== key ? null : open));
  }, []);
  const list = useFriendsList({ request, view, query, refreshKey, pollMs, pendingRef, onAccountChange });
  const { snapshot, snapshotRef, loading, error, setError, load, firstLoadDone } = list;
  const focusHeading = () => heading.current?.focus({ preventScroll: true });
  const { pending, uncertain, setUncertain, mutate, checkSaved, retry, dismiss } = useFriendMutations({
    request, leave, list, pendingRef, setModal, setNotice, focusHeading,
  });

  const closeModal = () => guard(() => {
    setModal(null);
    setUncertain(null);
    setError('');
  });
  const openModal = (kind, extra = {}) => setModal({ kind, accountKey: snapshotRef.current.accountKey, ...extra });
  const openAdd = (handle = '') => openModal('add', { handle });

  // The start handle: once the first load is in, and once per handle.
  useEffect(() => {
    if (!initialHandle || !firstLoadDone || initialHandled.current === initialHandle) return;
    initialHandled.current = initialHandle;
    if (snapshot.connected && snapshot.profile) openAdd(initialHandle);
    else setNotice(INITIAL_HANDLE_NOTICE);
  });

  const switchView = (key) => guard(() => {
    setView(key);
    setSearchText('');
    setQuery('');
    setNotice('');
  });
  const search = (event) => {
    event.preventDefault();
    guard(() => setQuery(searchText.trim()));
  };
  const clearSearch = () => {
    setSearchText('');
    setQuery('');
  };
  const message = (handle) => guard(() => onMessage(handle));
  const addFriend = () => {
    if (snapshot.connected && snapshot.profile) openAdd();
    else if (snapshot.connected) onProfileSetup?.();
    else onConnect();
  };

  const { connected, profile: own, needsCommunityGrant } = snapshot;
  const locked = uncertain !== null;
  const feedback = locked ? (
    <UncertainPanel error={error} uncertain={uncertain} connectedKey={snapshot.accountKey} pending={pending}
      onCheck={checkSaved} onRetry={retry} onDismiss={dismiss} />
  ) : error ? <p className="people-feedback error" role="alert">{error}</p> : null;

  let body;
  if (!connected && !loading) {
    body = <FriendsSignIn needsGrant={needsCommunityGrant} failed={Boolean(error)} onConnect={onConnect} onRetry={() => load()} />;
  } else if (connected && !own && !loading) {
    body = <FriendsProfileSetup label={profileSetupLabel} onSetup={onProfileSetup} onRefresh={() => load()} />;
  } else if (connected || loading) {
    body = (
      <FriendsListPanel snapshot={snapshot} loading={loading} load={load} view={view} query={query} searchText={searchText}
        setSearchText={setSearchText} pending={pending} locked={locked} guard={guard} switchView={switchView} search={search}
        clearSearch={clearSearch} avatarRequest={avatarRequest} onOpenProfile={onOpenProfile} onMessage={onMessage ? message : null}
        mutate={mutate} openModal={openModal} addFriend={addFriend} />
    );
  }

  return (
    <section className="people friends">
      <header className="people-heading friend-heading">
        <div>
          <p className="people-kicker">Good company. Better replays.</p>
          <h1 ref={heading} tabIndex={-1}>Find your people.</h1>
          <p className="people-lead">Players, modders and the next person you’ll replay a favourite with.</p>
          {connected && own ? (
            <p className="friend-self">Connected as <strong>{String(own.displayName ?? '')}</strong> <strong>@{String(own.handle ?? '')}</strong></p>
          ) : null}
        </div>
        <div className="friend-heading-actions">
          {accountSlot ?? null}
          <button type="button" className="people-button secondary" disabled={pending} onClick={onConnect}>{connectionLabel}</button>
          <button type="button" className="people-button" disabled={pending || loading || locked} onClick={addFriend}>Add a friend</button>
        </div>
      </header>
      {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
      {!modal && (locked || error) ? feedback : null}
      {body}
      <p className="friend-privacy">
        Your friends, requests and blocks are private. Sending or accepting deliberately shares a contact name and handle. Full
        private profile pages, bios and avatars stay private.
      </p>
      <FriendsDialogs modal={modal} snapshot={snapshot} request={request} avatarRequest={avatarRequest} pending={pending} locked={locked}
        feedback={feedback} mutate={mutate} setDirty={setDirty} closeModal={closeModal} />
      {leave.dialog}
    </section>
  );
}
