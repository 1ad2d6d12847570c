// The Discussions screen: the directory of public discussions, one open discussion with its
// replies, and the composer. Each kind of load has its own counter so a late reply never lands
// on what is shown now; an open discussion is watched for new activity.
import { useState } from 'react';
import { ForumComposer } from './ForumComposer.jsx';
import { ForumDirectory } from './ForumDirectory.jsx';
import { ForumDiscussion } from './ForumDiscussion.jsx';
import { ForumMutationDialog } from './ForumMutationDialog.jsx';
import { useForumFlows } from './useForumFlows.js';
import { useForumLoads } from './useForumLoads.js';

export function ForumsView({ request, avatarRequest, projects, onConnect, connectionLabel, onProfileSetup, onOpenProfile,
  registerLeaveGuard, initialProject, refreshKey, pollMs = 20000 }) {
  const [searchText, setSearchText] = useState('');
  const [notice, setNotice] = useState('');
  const loads = useForumLoads({ request, projects, initialProject, refreshKey, pollMs, setNotice });
  const flows = useForumFlows(loads, { request, onConnect, onProfileSetup, registerLeaveGuard, setNotice });
  const { location, thread, filters, loading, error, account, connected, loadThread, loadDirectory } = loads;
  const { draft, pending, profile, profileReady, guard, closeComposer } = flows;
  const isAdmin = Boolean(account.isAdmin);

  const title = draft?.mode === 'create' ? 'Start a discussion.'
    : thread ? String(thread.title ?? '')
      : location.id ? 'Opening discussion…'
        : filters.project ? `${projects.find((p) => p.id === filters.project)?.title ?? ''} discussions`
          : 'Every classic has a conversation.';
  const reloadShown = () => (location.id ? loadThread() : loadDirectory());
  const errorBox = error ? (
    <div className="people-feedback error" role="alert">
      <p>{error}</p>
      <button type="button" className="people-button secondary" onClick={reloadShown}>Try again</button>
    </div>
  ) : null;
  const profileNotice = connected && !profileReady ? (
    <div className="forum-profile-notice">
      <p>{profile?.status === 'hidden' ? 'Your profile is under moderation. Posting is unavailable.'
        : 'Publish a community profile to post. Reading and following discussions can stay private.'}</p>
      <button type="button" className="people-button secondary" onClick={onProfileSetup}>Open profile settings ↗</button>
    </div>
  ) : null;

  const composer = draft ? (
    <div ref={flows.composerBox}>
      <ForumComposer key={draft.requestKey} draft={draft} projects={projects} profile={profile} accountKey={account.accountKey ?? null}
        request={flows.bound} onDirty={flows.setDirty} onPending={flows.setPending} onSaved={flows.saved}
        onCancel={() => guard(closeComposer)} onAccountChanged={reloadShown} apiRef={flows.composerApi} />
    </div>
  ) : null;

  let body;
  if (draft && draft.mode !== 'reply') body = composer;
  else if (location.id) {
    body = <ForumDiscussion loads={loads} flows={flows} projects={projects} composer={composer} avatarRequest={avatarRequest}
      onConnect={onConnect} onOpenProfile={onOpenProfile} />;
  } else {
    body = <ForumDirectory loads={loads} flows={flows} projects={projects} searchText={searchText} setSearchText={setSearchText}
      errorBox={errorBox} />;
  }

  const browsing = !location.id && !draft;
  return (
    <section className="people forums">
      <header className="forum-heading">
        <div>
          <p className="people-kicker">Shared discoveries. Better ports.</p>
          <h1 ref={flows.heading} tabIndex={-1}>{title}</h1>
          {!location.id ? <p className="people-lead">Ask a question, compare notes, or help someone get a favourite running.</p> : null}
        </div>
        <div className="forum-heading-actions">
          {isAdmin ? <button type="button" className="people-button secondary" disabled={pending} onClick={() => flows.setModal({ kind: 'moderation' })}>Moderation</button> : null}
          <button type="button" className="people-button secondary" disabled={pending} onClick={onConnect}>{connectionLabel}</button>
          {browsing ? (
            <button type="button" className="people-button" disabled={pending || loading} onClick={() => flows.compose('create')}>New discussion</button>
          ) : (
            <button type="button" className="people-button secondary" disabled={pending} onClick={flows.toDirectory}>← All discussions</button>
          )}
        </div>
      </header>
      {!browsing ? errorBox : null}
      {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
      {profileNotice}
      {body}
      <p className="forum-footnote">
        Creator labels are self-declared. Moderator badges reflect an assigned platform role. Public posts remain in a discussion when a
        profile becomes private; the author’s current name and avatar are then hidden.
      </p>
      <ForumMutationDialog loads={loads} flows={flows} setNotice={setNotice} />
      {flows.leave.dialog}
    </section>
  );
}
