// The Friends screen's body. Every change is a recoverable mutation: it carries a fresh
// requestKey and the account it was started under; when its answer is lost the page asks the
// service whether it was saved, and otherwise keeps it as an uncertain action that can be
// checked or sent again unchanged.
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { FRIEND_VIEWS, newRequestKey } from '../kit/lists.js';
import { outcomeUnknown, wasNeverSent } from '../kit/communityErrors.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { useFriendsList } from './useFriendsList.js';
import { FriendRow } from './FriendRow.jsx';
import { UncertainPanel } from './UncertainPanel.jsx';
import { AddFriendDialog } from './AddFriendDialog.jsx';
import { MemberReportDialog } from './MemberReportDialog.jsx';
import { FriendConfirmDialog } from './FriendConfirmDialog.jsx';
import { FriendsEmpty, FriendsSignIn, FriendsProfileSetup } from './FriendsPanels.jsx';

const GUARD_TEXTS = {
  title: 'Keep your report draft?',
  text: 'Your report has unsaved text. Keep editing, or discard the draft and continue.',
};
const INITIAL_HANDLE_NOTICE = 'Connect your account and create a profile to send a friend request. Your profile can stay private.';

function doneText(action, reply) {
  switch (action) {
    case 'send':
      if (reply?.state === 'accepted') return 'You’re already friends. The list is refreshed.';
      if (reply?.direction === 'incoming') return 'This member already sent you a request. Review Incoming requests to accept it.';
      return 'Friend request sent.';
    case 'accept': return 'Friend request accepted.';
    case 'decline': return 'Request declined.';
    case 'cancel': return 'Request cancelled.';
    case 'remove': return 'Friend removed.';
    case 'block': return 'Member blocked. The friendship and pending requests were removed.';
    case 'unblock': return 'Member unblocked. No friendship was restored.';
    case 'report': return 'Your report was sent privately to moderators.';
    default: return 'Your change is saved.';
  }
}

const accountChangedFailure = (failure) => failure.code === 'account_changed' || failure.message.includes('Your account changed.');

export function FriendsView({ request, avatarRequest, onMessage, initialHandle, onConnect, connectionLabel, refreshKey,
  registerLeaveGuard, profileSetupLabel, onProfileSetup, onOpenProfile, accountSlot, pollMs = 20000 }) {
  const [view, setView] = useState('friends');
  const [searchText, setSearchText] = useState('');
  const [query, setQuery] = useState('');
  const [pending, setPendingState] = useState(false);
  const [notice, setNotice] = useState('');
  const [modal, setModal] = useState(null);
  const [uncertain, setUncertain] = useState(null);
  const pendingRef = useRef(false);
  const initialHandled = useRef(null);
  const heading = useRef(null);
  const searchId = useId();
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice, GUARD_TEXTS);
  const { guard, setDirty, setPending } = leave;

  const onAccountChange = useCallback((key) => {
    setModal((open) => (open && open.kind !== 'report' && open.accountKey !== key ? null : open));
  }, []);
  const { snapshot, snapshotRef, loading, error, setError, load, firstLoadDone } = useFriendsList({
    request, view, query, refreshKey, pollMs, pendingRef, onAccountChange,
  });

  const markPending = (on) => {
    pendingRef.current = on;
    setPending(on);
    setPendingState(on);
  };
  const focusHeading = () => heading.current?.focus({ preventScroll: true });

  const complete = async (action, reply, replayed, account) => {
    setDirty(false);
    setModal(null);
    setUncertain(null);
    const fresh = await load();
    if (!fresh) setNotice('Your action was saved. Refresh the list to see its current status.');
    else if (fresh.accountKey !== account) setNotice('The action finished for your previously connected account.');
    else if (replayed) setNotice('Your earlier action was saved. The list is refreshed.');
    else setNotice(doneText(action, reply));
    focusHeading();
  };

  const mutate = async (action, payload, requestKey = newRequestKey()) => {
    if (pendingRef.current) return false;
    const account = payload.accountKey ?? snapshotRef.current.accountKey;
    const sent = { ...payload, requestKey, accountKey: account };
    markPending(true);
    setError('');
    try {
      const reply = await request(action, sent);
      await complete(action, reply, Boolean(reply?.replayed), account);
      return true;
    } catch (failure) {
      // Refused before it left: the change is not unknown, only not made.
      if (!wasNeverSent(failure) && account === snapshotRef.current.accountKey) {
        try {
          const saved = await request('request', { key: requestKey });
          await complete(action, saved, true, account);
          return true;
        } catch {
          // Nothing saved under that key: the failure below stands.
        }
      }
      setError(failure.message);
      if (outcomeUnknown(failure)) setUncertain({ action, payload: sent, requestKey, accountKey: account });
      if (accountChangedFailure(failure)) {
        await load();
        setError(failure.message);
      }
      return false;
    } finally {
      markPending(false);
    }
  };

  const checkSaved = async () => {
    const held = uncertain;
    markPending(true);
    try {
      const saved = await request('request', { key: held.requestKey });
      await complete(held.action, saved, true, held.accountKey);
    } catch (failure) {
      setError(`${failure.message} Retrying uses the original action and identifier.`);
    } finally {
      markPending(false);
    }
  };
  const retry = () => mutate(uncertain.action, uncertain.payload, uncertain.requestKey);
  const dismiss = () => guard(() => {
    setModal(null);
    setUncertain(null);
    load();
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
  const message = (handle) => guard(() => onMessage(handle));
  const addFriend = () => {
    if (snapshot.connected && snapshot.profile) openAdd();
    else if (snapshot.connected) onProfileSetup?.();
    else onConnect();
  };

  const { connected, profile: own, counts, items, nextCursor, needsCommunityGrant } = snapshot;
  const locked = uncertain !== null;
  const rowsDisabled = pending || locked || loading;
  const blockedView = view === 'blocked';
  const label = FRIEND_VIEWS.find((v) => v.key === view).label;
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
      <>
        {own?.status === 'hidden' ? (
          <p className="people-feedback error" role="alert">
            New friend connections are unavailable while your profile is under moderation. You can still remove friends, block
            members and send reports.
          </p>
        ) : null}
        <div className="friend-tools">
          <div className="friend-tabs" role="group" aria-label="Friends views">
            {FRIEND_VIEWS.map((entry) => (
              <button key={entry.key} type="button" aria-pressed={view === entry.key} disabled={pending || locked}
                onClick={() => switchView(entry.key)}>
                {entry.label}
                {connected ? <span className="friend-count">{Number(counts[entry.key]) || 0}</span> : null}
              </button>
            ))}
          </div>
          <form className="friend-list-search" role="search" onSubmit={search}>
            <label htmlFor={searchId} className="sr-only">Search your {label.toLowerCase()}</label>
            <input id={searchId} type="search" maxLength={80} disabled={locked}
              placeholder={blockedView ? 'Find a blocked member' : 'Find in this list'} value={searchText}
              onChange={(event) => setSearchText(event.target.value)} />
            <button type="submit" className="people-button secondary" disabled={locked}>Search</button>
            {query ? (
              <button type="button" className="people-button secondary" disabled={locked} onClick={() => guard(() => {
                setSearchText('');
                setQuery('');
              })}>Clear</button>
            ) : null}
            <button type="button" className="people-button secondary" disabled={locked || loading} onClick={() => load()}>Refresh</button>
          </form>
        </div>
        <div className="friend-list-heading">
          <h2>{label}</h2>
          {connected ? <span>{items.length} shown{nextCursor ? ' · more available' : ''}</span> : null}
        </div>
        {loading && items.length === 0 ? <p className="friend-loading" role="status">Opening your contacts…</p> : null}
        {items.length > 0 ? (
          <ul className="friend-list">
            {items.map((row, index) => (
              <FriendRow key={row.id ?? index} row={row} blockedView={blockedView} disabled={rowsDisabled} avatarRequest={avatarRequest}
                onOpenProfile={onOpenProfile} onMessage={onMessage ? message : null}
                onRun={(action, payload) => mutate(action, payload)}
                onConfirm={(action, target) => openModal('confirm', { action, row: target, requestKey: newRequestKey() })}
                onReport={(target) => openModal('report', {
                  row: target, requestKey: newRequestKey(), payload: blockedView ? { blockId: target.id } : { relationshipId: target.id },
                })} />
            ))}
          </ul>
        ) : null}
        {!loading && items.length === 0 ? (
          <FriendsEmpty view={view} query={query} onFind={() => addFriend()} disabled={locked || pending} />
        ) : null}
        {nextCursor ? (
          <div className="friend-more">
            <button type="button" className="people-button secondary" disabled={loading || locked}
              onClick={() => load({ after: nextCursor })}>{loading ? 'Loading…' : 'Load more contacts'}</button>
          </div>
        ) : null}
      </>
    );
  }

  const confirmPayload = (m) => (m.action === 'unblock' ? { blockId: m.row.id } : { relationshipId: m.row.id, revision: m.row.revision });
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
      {modal?.kind === 'add' ? (
        <AddFriendDialog initialHandle={modal.handle} request={request} avatarRequest={avatarRequest} own={own} pending={pending}
          locked={locked} feedback={feedback} onRun={(action, payload) => mutate(action, { ...payload, accountKey: modal.accountKey })}
          onClose={closeModal} />
      ) : null}
      {modal?.kind === 'report' ? (
        <MemberReportDialog contact={modal.row.contact} otherAccount={modal.accountKey !== snapshot.accountKey} pending={pending}
          locked={locked} feedback={feedback} onDirty={setDirty} onClose={closeModal}
          onSend={(reason) => mutate('report', { ...modal.payload, reason, accountKey: modal.accountKey }, modal.requestKey)} />
      ) : null}
      {modal?.kind === 'confirm' ? (
        <FriendConfirmDialog action={modal.action} contact={modal.row.contact} avatarRequest={avatarRequest} pending={pending}
          feedback={feedback} onClose={closeModal}
          onConfirm={() => mutate(modal.action, { ...confirmPayload(modal), accountKey: modal.accountKey }, modal.requestKey)} />
      ) : null}
      {leave.dialog}
    </section>
  );
}
