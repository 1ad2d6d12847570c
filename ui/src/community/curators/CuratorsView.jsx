// The curators screen inside the page: the snapshot of the tab shown, an open guide or workspace,
// the feed's read marks and the confirmations. Every load has its own counter, so a late reply
// never lands on what is shown now; private tabs wait for the account to be checked again after
// the window comes back, and nothing polls while a change is pending.
import { useCallback, useEffect, useMemo, useReducer, useRef } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { CommunityAccessContext } from '../confirmed/CommunityAccessContext.js';
import { CuratorGuideDetail } from './CuratorGuideDetail.jsx';
import { CuratorListsPanel } from './CuratorListsPanel.jsx';
import { CuratorOverlays } from './CuratorOverlays.jsx';
import { CuratorsHeading } from './CuratorsHeading.jsx';
import { CuratorsNotices } from './CuratorsNotices.jsx';
import { CuratorReviewTab } from './CuratorReviewTab.jsx';
import { CuratorWorkspaceDetail } from './CuratorWorkspaceDetail.jsx';
import { useCuratorGuide } from './useCuratorGuide.js';
import { useCuratorSnapshot } from './useCuratorSnapshot.js';
import { INITIAL_CURATORS_STATE, curatorsReducer } from './curatorsState.js';

export { EMPTY_SNAPSHOT } from './useCuratorSnapshot.js';
export const LEAVE_TEXTS = {
  title: 'Keep your curator draft?',
  text: 'Your draft or unconfirmed action is kept in this window. Keep working, or discard it before continuing.',
};
const POLL_MS = 20000;
const PROFILE_FIRST = 'Create a community profile first. It can stay private.';
const WAIT_FOR_CHANGE = 'Please wait for the current change to finish before reconnecting.';

export function CuratorsView({ request, toolsRequest, chooseImage, registerLeaveGuard, refreshKey, connecting, onConnect,
  onOpenGame, onOpenForum, onOpenProfile, onProfileSetup, onOpenCreators, pollMs = POLL_MS }) {
  const [state, dispatch] = useReducer(curatorsReducer, INITIAL_CURATORS_STATE);
  const { tab, detail, searchInput, search, language, unreadOnly, error, notice, overlay, reviewAccount, changes, pending } = state;
  const set = useCallback((fields) => dispatch({ type: 'set', fields }), []);
  const setError = useCallback((text) => set({ error: text }), [set]);
  const setNotice = useCallback((text) => set({ notice: text }), [set]);
  const setOverlay = useCallback((value) => set({ overlay: value }), [set]);
  const setDetail = useCallback((value) => dispatch({ type: 'detail', detail: value }), []);
  const mounted = useRef(true);
  // Whether a change is pending, for the poll and the connect button between renders.
  const pendingRef = useRef(false);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice, LEAVE_TEXTS);
  const { guard, setDirty } = leave;
  const setPending = useCallback((value) => {
    leave.setPending(value);
    pendingRef.current = Boolean(value);
    set({ pending: Boolean(value) });
  }, [leave.setPending, set]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const listView = tab === 'review' ? 'directory' : tab;
  const { guide, setGuide, guideLoading, loadGuide, dropGuide } = useCuratorGuide({ request, detail, setDetail, changes, mounted, setError });
  const { snapshot, snapshotTab, checking, loading, epoch, loadSnapshot, latestLoad, readable: readableWhen, markReadFor } = useCuratorSnapshot({
    request, listView, search, language, unreadOnly, refreshKey, pollMs, pendingRef, mounted, setError, onAccountChanged: dropGuide,
  });
  const accountKey = snapshot.accountKey ?? null;
  const readable = readableWhen(connecting);

  const changed = useCallback(() => {
    dispatch({ type: 'changed' });
    latestLoad.current({ quiet: true });
  }, []);

  const navigate = (nextTab, nextDetail = null) => guard(() => {
    dispatch({ type: 'navigate', tab: nextTab, detail: nextDetail, accountKey });
    if (nextDetail?.kind !== 'guide') setGuide(null);
    setDirty(false);
  });
  const connect = useCallback(() => {
    if (pendingRef.current) {
      setError(WAIT_FOR_CHANGE);
      return;
    }
    onConnect();
  }, [onConnect]);

  // Following and reporting need a checked account with a community profile.
  const withProfile = (then) => {
    if (!readable) {
      connect();
      return;
    }
    if (!snapshot.profile) {
      setNotice(PROFILE_FIRST);
      onProfileSetup?.();
      return;
    }
    then();
  };
  const openOverlay = (value) => guard(() => setOverlay({ ...value, key: newRequestKey(), accountKey }));

  const shownGuide = guide?.space || null;
  const guideIsCurrent = readable && guide?.accountKey === accountKey;
  const following = guideIsCurrent && Boolean(shownGuide?.following);
  const openGuide = (id) => navigate('directory', { kind: 'guide', id });

  const markRead = useCallback((eventId) => (readable && accountKey ? markReadFor(accountKey, eventId) : Promise.resolve(false)),
    [readable, accountKey, markReadFor]);

  const access = useMemo(() => ({ connect, suspended: Boolean(connecting), canRead: checking ? undefined : readable, accountKey }),
    [connect, connecting, checking, readable, accountKey]);

  const workspaceOtherAccount = detail?.kind === 'workspace' && detail.accountKey !== accountKey;
  const reviewAllowed = readable && reviewAccount === accountKey && Boolean(snapshot.isModerator);
  return (
    <CommunityAccessContext.Provider value={access}>
      <div className={`creators-view curators-view${detail ? ' is-detail' : ''}`} inert={connecting ? true : undefined}>
        <CuratorsHeading detail={detail} tab={tab} snapshot={snapshot} pending={pending} connect={connect} navigate={navigate} />
        <CuratorsNotices error={error} notice={notice} checking={checking} connected={snapshot.connected}
          workspaceOtherAccount={workspaceOtherAccount} onRetry={() => { loadSnapshot(); loadGuide(); }} />
        {detail?.kind === 'workspace' ? (
          <CuratorWorkspaceDetail otherAccount={workspaceOtherAccount} readable={readable} id={detail.id} request={request}
            toolsRequest={toolsRequest} chooseImage={chooseImage} accountKey={accountKey} profile={snapshot.profile} epoch={epoch}
            onBack={() => navigate('workspaces')} onChanged={changed} onConnect={connect} onProfileSetup={onProfileSetup}
            onOpenGame={onOpenGame} onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} setDirty={setDirty} setPending={setPending} />
        ) : null}
        {detail?.kind === 'guide' ? (
          <CuratorGuideDetail shownGuide={shownGuide} guideLoading={guideLoading} checking={checking} request={request} accountKey={accountKey}
            following={following} withProfile={withProfile} openOverlay={openOverlay} navigate={navigate} onOpenGame={onOpenGame}
            onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} onError={setError} />
        ) : null}
        {!detail && tab === 'review' ? (
          <CuratorReviewTab allowed={reviewAllowed} request={request} accountKey={accountKey} epoch={epoch} setDirty={setDirty}
            setPending={setPending} guard={guard} />
        ) : null}
        {!detail && tab !== 'review' ? (
          <CuratorListsPanel tab={tab} snapshot={snapshot} shownTab={snapshotTab === listView} readable={readable} checking={checking}
            loading={loading} request={request} searchInput={searchInput} search={search} language={language} unreadOnly={unreadOnly}
            onSearchInput={(text) => set({ searchInput: text })}
            onSearch={(text) => guard(() => set({ search: text.trim() }))}
            onLanguage={(value) => guard(() => set({ language: value }))}
            onUnreadOnly={(value) => guard(() => set({ unreadOnly: value }))}
            onLoadMore={() => loadSnapshot({ after: snapshot.nextCursor })}
            onConnect={connect} onNavigate={navigate} onOpenGuide={openGuide}
            onOpenWorkspace={(item) => navigate('workspaces', { kind: 'workspace', id: item.id, accountKey })}
            onCreateWorkspace={() => withProfile(() => onOpenCreators?.())}
            onUnfollow={(item) => withProfile(() => openOverlay({ kind: 'unfollow', guide: { id: item.id, document: { title: item.title } } }))}
            onReportEntry={(entry) => withProfile(() => openOverlay({ kind: 'report', selection: {
              kind: 'recommendation', spaceId: entry.curator?.id, contentVersion: entry.contentVersion, recommendation: entry.recommendation,
              guide: { id: entry.curator?.id, document: { title: entry.curator?.title }, recommendations: [] } } }))}
            onRead={readable ? markRead : null}
            onOpenGame={onOpenGame} onOpenForum={onOpenForum} onError={setError} />
        ) : null}
        <footer className="creator-page-footer">
          <p>Independent voices. Actual projects. Original data stays with you.</p>
          <a href="/desktop-privacy" target="_blank" rel="noopener noreferrer">Privacy ↗</a>
        </footer>
        <CuratorOverlays overlay={overlay} readable={readable} accountKey={accountKey} request={request} setDirty={setDirty}
          setPending={setPending} onClose={() => { setOverlay(null); setDirty(false); }}
          onSaved={(kind) => {
            setOverlay(null);
            setDirty(false);
            if (kind === 'report') setNotice('Your selected report was saved privately for staff review.');
            changed();
          }} />
        {leave.dialog}
      </div>
    </CommunityAccessContext.Provider>
  );
}
