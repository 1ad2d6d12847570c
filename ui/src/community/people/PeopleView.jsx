// The People screen's body: heading and toolbar, the error and notice lines, then the editor,
// one profile, or the directory. Nothing here polls; loads run on demand and only the latest
// load's reply is applied.
import { useCallback, useRef, useState } from 'react';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { ProfileEditor } from './ProfileEditor.jsx';
import { ProfileView } from './ProfileView.jsx';
import { Directory } from './Directory.jsx';
import { ProfileReportDialog } from './ProfileReportDialog.jsx';
import { ProfileReportsDialog } from './ProfileReportsDialog.jsx';
import { INITIAL_PEOPLE, record, usePeopleSnapshot } from './usePeopleSnapshot.js';
import { usePeopleModeration } from './usePeopleModeration.js';

export { INITIAL_PEOPLE };

const GUARD_TEXTS = {
  pending: 'Please wait for the current profile change to finish.',
  title: 'Keep your profile draft?',
  text: 'You have unsaved changes. Stay here to keep editing, or discard them and continue.',
  discard: 'Discard changes',
};

function headingCopy(editing, selected) {
  if (editing) return ['Your profile', 'Make a home for your work. You decide what the community can see.'];
  if (selected) return [String(selected.displayName ?? ''), 'A space for the people keeping our favourite games alive.'];
  return ['The community, connected.', 'Find the creators, port maintainers and players bringing classics forward.'];
}

export function PeopleView({ onAddFriend, onMessage, request, onSignIn, accountSlot, chooseImage, registerLeaveGuard, refreshKey }) {
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [searchText, setSearchText] = useState('');
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(null);
  const [editing, setEditing] = useState(false);
  const [editorKey, setEditorKey] = useState(0);
  const [editorPending, setEditorPending] = useState(false);
  const [reportTarget, setReportTarget] = useState(null);
  const [busy, setBusy] = useState(false);
  const heading = useRef(null);
  const { guard, setDirty, setPending, dialog, flags } = useCommunityLeaveGuard(registerLeaveGuard, setNotice, GUARD_TEXTS);

  const focusHeading = () => requestAnimationFrame(() => heading.current?.focus({ preventScroll: true }));
  const closeOwn = useCallback(() => {
    setEditing(false);
    setSelected((shown) => (shown?.isSelf ? null : shown));
  }, []);
  const { snapshot, setSnapshot, loading, load } = usePeopleSnapshot({ request, query, refreshKey, flags, setError, onAccountChanged: closeOwn });
  const { moderation, moderationError, openModeration, decide, closeModeration } = usePeopleModeration({ request, setBusy, setError, load });

  const reportDirty = useCallback((dirty) => setDirty(dirty), [setDirty]);
  const reportPending = useCallback((pending) => {
    setPending(pending);
    setEditorPending(pending);
  }, [setPending]);

  const openProfile = (profile) => guard(() => {
    setEditing(false);
    setSelected(profile);
    setNotice('');
    setError('');
    focusHeading();
  });
  const back = () => guard(() => {
    setEditing(false);
    setSelected(null);
    setDirty(false);
    setError('');
    focusHeading();
  });
  const edit = () => guard(() => {
    setSelected(snapshot.profile);
    setEditorKey((key) => key + 1);
    setEditing(true);
    setError('');
    setNotice('');
  });
  const refreshProfile = async () => {
    setBusy(true);
    setError('');
    try {
      const reply = await request('profile', { handle: selected.handle });
      if (record(reply?.profile)) setSelected(reply.profile);
      await load();
    } catch (failure) {
      setError(failure.message);
    } finally {
      setBusy(false);
    }
  };
  const storeOwn = (profile) => {
    setSnapshot((current) => ({ ...current, profile }));
    setSelected(profile);
  };
  const saved = (profile) => {
    storeOwn(profile);
    setDirty(false);
    setEditing(false);
    setNotice(profile.isPublic ? 'Your profile is now visible to the community.' : 'Your profile is saved privately. Only you can view it.');
    load();
    focusHeading();
  };
  const report = (profile) => {
    if (!snapshot.connected) onSignIn();
    else setReportTarget(profile);
  };
  const tryAgain = () => (selected && !editing ? refreshProfile() : load());

  const [title, lead] = headingCopy(editing, selected);
  const { connected, profile: own } = snapshot;
  return (
    <section className="people">
      <header className="people-heading">
        <div>
          <p className="people-kicker">People behind the projects</p>
          <h1 ref={heading} tabIndex={-1}>{title}</h1>
          <p className="people-lead">{lead}</p>
        </div>
        <div className="people-toolbar">
          {accountSlot?.({ pending: editorPending })}
          {selected || editing ? <button type="button" className="people-button secondary" onClick={back}>← All people</button> : null}
          {connected && !editing ? (
            <button type="button" className="people-button" onClick={edit}>{own ? 'Edit your profile' : 'Create your profile'}</button>
          ) : null}
          {!connected ? (
            <button type="button" className="people-button" onClick={onSignIn}>
              {snapshot.needsCommunityGrant ? 'Connect profile access' : 'Sign in / connect'}
            </button>
          ) : null}
        </div>
      </header>
      {error ? (
        <div className="people-feedback error" role="alert">
          <span>{error}</span>
          {!editing ? <button type="button" className="people-button secondary" disabled={loading} onClick={tryAgain}>Try again</button> : null}
        </div>
      ) : null}
      {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
      {editing ? (
        <ProfileEditor key={editorKey} profile={own} accountKey={snapshot.accountKey} connected={connected} request={request}
          chooseImage={chooseImage} onDirty={reportDirty} onPending={reportPending} onAvatarSaved={storeOwn} onSaved={saved}
          onCancel={back} />
      ) : selected ? (
        <ProfileView profile={selected} request={request} busy={busy} onRefresh={refreshProfile} onMessage={onMessage}
          onAddFriend={onAddFriend} onReport={() => report(selected)} />
      ) : (
        <Directory snapshot={snapshot} request={request} loading={loading} error={error} busy={busy} query={query}
          searchText={searchText} setSearchText={setSearchText}
          onSearch={() => setQuery(searchText.trim())}
          onClear={() => {
            setSearchText('');
            setQuery('');
          }}
          onOpen={openProfile} onSetUp={edit} onJoin={onSignIn} onMore={() => load({ append: true, after: snapshot.nextCursor })}
          onReview={openModeration} />
      )}
      {reportTarget ? (
        <ProfileReportDialog profile={reportTarget} request={request} onClose={() => setReportTarget(null)} onSent={() => {
          setReportTarget(null);
          setNotice('Your report was sent privately to the moderation team.');
        }} />
      ) : null}
      {moderation ? (
        <ProfileReportsDialog reports={moderation} error={moderationError} busy={busy} onDecide={decide}
          onClose={closeModeration} />
      ) : null}
      {dialog}
    </section>
  );
}
