// The creators screen: storefront directory, follows and their updates, the user's workspaces,
// invitations and (for moderators) the review queue. Each kind of load has its own counter, so a
// reply that a newer load overtook, or one for another account, never lands on what is shown.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { CommunityAccessContext } from '../confirmed/CommunityAccessContext.js';
import { CreatorConfirmation } from './CreatorConfirmation.jsx';
import { CreatorLists } from './CreatorLists.jsx';
import { CreatorToolsPanel, CreatorWorkspacePanel } from './CreatorPrivatePanels.jsx';
import { CreatorsHeading } from './CreatorsHeading.jsx';
import { CreatorStorefrontPage } from './CreatorStorefrontPage.jsx';
import { CREATOR_TABS, CREATOR_TEXTS, REVIEW_TAB, TOOL_TABS, readMarks } from './creatorsScreen.js';
import { useCreatorSnapshot } from './useCreatorSnapshot.js';
import { useCreatorStorefront } from './useCreatorStorefront.js';

export function CreatorsView({
  request, chooseImage, connecting = false, onConnect, refreshKey = 0, registerLeaveGuard, onOpenGame, onOpenForum, onOpenProfile,
  onProfileSetup, onError, pollMs = 20000,
}) {
  const [tab, setTab] = useState('directory');
  const [toolsAccount, setToolsAccount] = useState(null);
  const [detail, setDetail] = useState(null);
  const [searchText, setSearchText] = useState('');
  const [search, setSearch] = useState('');
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [confirmation, setConfirmation] = useState(null);
  const [reason, setReason] = useState('');
  const [marks] = useState(readMarks);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice, { title: CREATOR_TEXTS.leaveTitle, text: CREATOR_TEXTS.leaveText });
  const { guard, setDirty, setPending, flags } = leave;

  // Another account's snapshot drops the storefront shown for the earlier one.
  const dropStorefront = useRef(() => {});
  const onAccountChanged = useCallback(() => dropStorefront.current(), []);
  const snap = useCreatorSnapshot({ request, tab, search, refreshKey, marks, pollMs, flags, setError, onAccountChanged });
  const { snapshot, epoch, checking, loading, appliedRefresh, lastAccount, loadSnapshot, readUpdate } = snap;
  const accountKey = snapshot.accountKey ?? null;
  const front = useCreatorStorefront({ request, detail, setDetail, accountKey, setError });
  useLayoutEffect(() => {
    dropStorefront.current = front.dropStorefront;
  });

  const readable = !connecting && !checking && appliedRefresh === refreshKey && Boolean(snapshot.connected) && !snapshot.needsCommunityGrant;
  const profile = snapshot.profile || null;
  const mayCreate = readable && profile?.status === 'active';
  const moderator = readable && Boolean(snapshot.isModerator);

  const connect = useCallback(() => {
    if (flags.current.pending) setError(CREATOR_TEXTS.waitBeforeReconnect);
    else onConnect?.();
  }, [flags, onConnect]);

  const navigate = useCallback((nextTab, nextDetail = null) => guard(() => {
    setConfirmation(null);
    setReason('');
    setDetail(nextDetail);
    setTab(nextTab);
    setToolsAccount(TOOL_TABS.has(nextTab) ? lastAccount.current : null);
    setError('');
    setNotice('');
    setSearchText('');
    setSearch('');
    setDirty(false);
  }), [guard, setDirty, lastAccount]);
  const openStorefront = useCallback((id) => navigate('directory', { kind: 'storefront', id }), [navigate]);

  useEffect(() => {
    if (TOOL_TABS.has(tab) && !toolsAccount && readable) setToolsAccount(accountKey);
  }, [tab, toolsAccount, readable, accountKey]);

  const reloadAll = () => {
    loadSnapshot();
    if (front.storefrontKey) front.loadStorefront();
  };
  const ask = (action, target) => {
    if (!readable) {
      connect();
      return;
    }
    setReason('');
    setConfirmation({ action, target, id: newRequestKey() });
  };
  const closeConfirmation = () => {
    setConfirmation(null);
    setReason('');
    setDirty(false);
  };
  const saved = () => {
    closeConfirmation();
    setNotice(CREATOR_TEXTS.saved);
    reloadAll();
  };

  const access = useMemo(() => ({ connect, suspended: connecting, canRead: readable, accountKey }),
    [connect, connecting, readable, accountKey]);

  const workspaceOpen = detail?.kind === 'workspace' || detail?.kind === 'create';
  const workspaceShown = workspaceOpen && readable && detail.accountKey === accountKey;
  const toolPermitted = readable && toolsAccount === accountKey && (tab !== 'review' || moderator);
  const tabs = moderator ? [...CREATOR_TABS, REVIEW_TAB] : CREATOR_TABS;
  const title = workspaceOpen ? 'Creator workspace' : detail ? 'Creator storefront' : 'Creators, connected.';
  const shared = { request, accountKey, setDirty, setPending, onOpenGame, onOpenForum, onOpenProfile };

  return (
    <CommunityAccessContext.Provider value={access}>
      <div className={`creators-view${detail ? ' is-detail' : ''}`} inert={connecting}>
        <CreatorsHeading title={title} detail={detail} tab={tab} tabs={tabs} counts={snapshot.counts} connect={connect} navigate={navigate} />
        {error ? (
          <div className="people-feedback error creator-error" role="alert">
            <p>{error}</p>
            <button type="button" className="people-button secondary" onClick={reloadAll}>Try again</button>
          </div>
        ) : null}
        {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
        {readable && profile && profile.status !== 'active' ? <p className="people-feedback" role="status">{CREATOR_TEXTS.moderation}</p> : null}
        {workspaceOpen ? (
          <CreatorWorkspacePanel detail={detail} shown={workspaceShown} shared={shared} chooseImage={chooseImage} epoch={epoch}
            profile={profile} connect={connect} navigate={navigate} openStorefront={openStorefront}
            onCreated={(id) => {
              setDetail({ kind: 'workspace', id, manage: true, accountKey: detail.accountKey });
              loadSnapshot();
            }} />
        ) : detail?.kind === 'storefront' ? (
          <CreatorStorefrontPage front={front} request={request} accountKey={accountKey} ask={ask} navigate={navigate} onError={onError}
            onOpenProfile={onOpenProfile} onOpenGame={onOpenGame} onOpenForum={onOpenForum} />
        ) : TOOL_TABS.has(tab) ? (
          <CreatorToolsPanel tab={tab} toolsAccount={toolsAccount} permitted={toolPermitted} shared={shared} profile={profile} epoch={epoch}
            moderator={moderator} connect={connect} onSaved={() => loadSnapshot({ quiet: true })} openStorefront={openStorefront} />
        ) : (
          <CreatorLists tab={tab} snapshot={snapshot} readable={readable} checking={checking} loading={loading} mayCreate={mayCreate}
            request={request} search={search} searchText={searchText} onSearchText={setSearchText}
            onSearch={(text) => setSearch(text.trim())} onClear={() => {
              setSearchText('');
              setSearch('');
            }}
            onConnect={connect} onProfileSetup={onProfileSetup} onNavigate={navigate} onOpenStorefront={openStorefront}
            onUnfollow={(item) => ask('unfollow', { spaceId: item.id, title: item.title })}
            onReport={(update) => ask('report', { spaceId: update.spaceId, updateId: update.id, contentVersion: update.contentVersion, title: update.title, body: update.body })}
            onRead={readable ? readUpdate : null} onMore={() => loadSnapshot({ after: snapshot.nextCursor })} />
        )}
        <footer className="creator-page-footer">
          <p>A home for the people bringing games forward.</p>
          <a href="/desktop-privacy" target="_blank" rel="noopener noreferrer">Privacy ↗</a>
        </footer>
      </div>
      {confirmation ? (
        <CreatorConfirmation key={confirmation.id} confirmation={confirmation} reason={reason}
          onReason={(text) => {
            setReason(text);
            setDirty(true);
          }}
          request={request} accountKey={accountKey} active={readable} setPending={setPending} setDirty={setDirty}
          onSaved={saved} onClose={closeConfirmation} />
      ) : null}
      {leave.dialog}
    </CommunityAccessContext.Provider>
  );
}
