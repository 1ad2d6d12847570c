// The creators screen's private panels, loaded on first use and kept (hidden) for the account
// that opened them: an open workspace, and the invitations or review tools.
import { Suspense, lazy } from 'react';
import { CreatorKeptBox } from './CreatorKeptBox.jsx';

const workspaceModule = () => import('./workspace/index.js');
const CreatorWorkspace = lazy(() => workspaceModule().then((m) => ({ default: m.CreatorWorkspace })));
const CreatorInvitations = lazy(() => workspaceModule().then((m) => ({ default: m.CreatorInvitations })));
const CreatorReviewQueue = lazy(() => workspaceModule().then((m) => ({ default: m.CreatorReviewQueue })));

export function CreatorWorkspacePanel({ detail, shown, shared, chooseImage, epoch, profile, connect, navigate, onCreated, openStorefront }) {
  return (
    <>
      {shown ? null : (
        <CreatorKeptBox title="Your draft is kept." onConnect={connect}
          text="Reconnect the original account to restore this workspace. Private content stays hidden while your identity is being checked." />
      )}
      <div hidden={!shown} data-kept="workspace">
        <Suspense fallback={<p role="status">Opening creator workspace…</p>}>
          <CreatorWorkspace key={detail.id || 'new'} {...shared} chooseImage={chooseImage} id={detail.id || ''} create={detail.kind === 'create'}
            originalAccount={detail.accountKey} epoch={epoch} active={shown} profile={profile}
            onBack={() => navigate('mine')} onCreated={onCreated} onOpenStorefront={openStorefront} />
        </Suspense>
      </div>
    </>
  );
}

export function CreatorToolsPanel({ tab, toolsAccount, permitted, shared, profile, epoch, moderator, connect, onSaved, openStorefront }) {
  return (
    <>
      {permitted ? null : (
        <CreatorKeptBox title="Your creator tools are kept." onConnect={connect}
          text="Reconnect the original account to restore these tools and any draft. Private content stays hidden during account checks." />
      )}
      {toolsAccount ? (
        <div hidden={!permitted} data-kept="tools">
          <Suspense fallback={<p role="status">Opening creator tools…</p>}>
            {tab === 'review' ? (
              <CreatorReviewQueue key={`review-${toolsAccount}`} {...shared} active={permitted} profile={profile} epoch={epoch}
                isModerator={moderator} onOpenStorefront={openStorefront} />
            ) : (
              <CreatorInvitations key={`invitations-${toolsAccount}`} {...shared} active={permitted} profile={profile} epoch={epoch}
                onSaved={onSaved} onOpenStorefront={openStorefront} />
            )}
          </Suspense>
        </div>
      ) : null}
    </>
  );
}
