// The curators screen inside the page: the snapshot of the tab shown, an open guide or workspace,
// the feed's read marks and the confirmations. Every load has its own counter, so a late reply
// never lands on what is shown now; private tabs wait for the account to be checked again after
// the window comes back, and nothing polls while a change is pending.
import { Suspense, lazy, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { listOf, newRequestKey } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { CommunityAccessContext } from '../confirmed/CommunityAccessContext.js';
import { mergeSnapshotPage } from './curatorLists.js';
import { CuratorGuideView } from './CuratorGuideView.jsx';
import { CuratorListsPanel } from './CuratorListsPanel.jsx';
import { CuratorOverlays } from './CuratorOverlays.jsx';
import { messageOf } from '../kit/communityErrors.js';

const CuratorWorkspace = lazy(() => import('./workspace/CuratorWorkspace.jsx').then((m) => ({ default: m.CuratorWorkspace })));
const CuratorReviewQueue = lazy(() => import('../creators/workspace/CuratorReviewQueue.jsx').then((m) => ({ default: m.CuratorReviewQueue })));

export const EMPTY_SNAPSHOT = Object.freeze({
  connected: false, needsCommunityGrant: false, accountKey: null, profile: null, isModerator: false, counts: { unread: 0 },
  items: [], nextCursor: null,
});
export const LEAVE_TEXTS = {
  title: 'Keep your curator draft?',
  text: 'Your draft or unconfirmed action is kept in this window. Keep working, or discard it before continuing.',
};
const TABS = [['directory', 'Discover'], ['following', 'Following'], ['feed', 'Your recommendations'], ['workspaces', 'Workspaces']];
const POLL_MS = 20000;
const PROFILE_FIRST = 'Create a community profile first. It can stay private.';
const WAIT_FOR_CHANGE = 'Please wait for the current change to finish before reconnecting.';

export function CuratorsView({ request, toolsRequest, chooseImage, registerLeaveGuard, refreshKey, connecting, onConnect,
  onOpenGame, onOpenForum, onOpenProfile, onProfileSetup, onOpenCreators, pollMs = POLL_MS }) {
  const [snapshot, setSnapshot] = useState(EMPTY_SNAPSHOT);
  const [snapshotTab, setSnapshotTab] = useState('');
  const [tab, setTab] = useState('directory');
  const [detail, setDetail] = useState(null);
  const [guide, setGuide] = useState(null);
  const [guideLoading, setGuideLoading] = useState(false);
  const [searchInput, setSearchInput] = useState('');
  const [search, setSearch] = useState('');
  const [language, setLanguage] = useState('');
  const [unreadOnly, setUnreadOnly] = useState(false);
  const [checking, setChecking] = useState(true);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [overlay, setOverlay] = useState(null);
  const [reviewAccount, setReviewAccount] = useState(null);
  const [appliedKey, setAppliedKey] = useState(null);
  const [epoch, setEpoch] = useState(0);
  const [changes, setChanges] = useState(0);
  const [pending, setPendingState] = useState(false);
  const snapshotSeq = useRef(0);
  const guideSeq = useRef(0);
  const seenAccount = useRef(undefined);
  const mounted = useRef(true);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice, LEAVE_TEXTS);
  const { guard, setDirty } = leave;
  const setPending = useCallback((value) => {
    leave.setPending(value);
    setPendingState(Boolean(value));
  }, [leave.setPending]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const accountKey = snapshot.accountKey ?? null;
  const readable = !connecting && !checking && appliedKey === refreshKey && Boolean(snapshot.connected) && !snapshot.needsCommunityGrant;
  const listView = tab === 'review' ? 'directory' : tab;
  const pendingRef = useRef(false);
  pendingRef.current = pending;

  const loadSnapshot = useCallback(async ({ after = '', quiet = false } = {}) => {
    const seq = ++snapshotSeq.current;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    const data = { view: listView, q: search };
    if (language && listView !== 'workspaces') data.language = language;
    if (listView === 'feed' && unreadOnly) data.unread = '1';
    if (after) data.after = after;
    try {
      const reply = await request('snapshot', data);
      if (!mounted.current || seq !== snapshotSeq.current) return;
      const changed = seenAccount.current !== undefined && seenAccount.current !== (reply?.accountKey ?? null);
      seenAccount.current = reply?.accountKey ?? null;
      if (changed) {
        guideSeq.current += 1;
        setGuide(null);
        setDetail((shown) => (shown?.kind === 'guide' ? null : shown));
      }
      setSnapshot((held) => ({
        ...EMPTY_SNAPSHOT, ...reply,
        counts: { ...EMPTY_SNAPSHOT.counts, ...(reply?.counts || {}) },
        items: after && !changed ? mergeSnapshotPage(held.items, listOf(reply?.items), listView) : listOf(reply?.items),
      }));
      setSnapshotTab(listView);
      setEpoch((value) => value + 1);
      setAppliedKey(refreshKey);
      setChecking(false);
    } catch (failure) {
      if (!mounted.current || seq !== snapshotSeq.current) return;
      setError(messageOf(failure));
      if (failure?.status === 401 || failure?.status === 403) {
        setSnapshot(EMPTY_SNAPSHOT);
        setSnapshotTab('');
      }
      setChecking(true);
    } finally {
      if (mounted.current && seq === snapshotSeq.current) setLoading(false);
    }
  }, [request, listView, search, language, unreadOnly, refreshKey]);

  const latestLoad = useRef(loadSnapshot);
  latestLoad.current = loadSnapshot;

  useEffect(() => {
    setChecking(true);
    loadSnapshot();
  }, [loadSnapshot]);

  // Coming back to the window re-checks the account before private content shows again.
  useEffect(() => {
    const again = () => {
      if (document.visibilityState === 'hidden') return;
      setChecking(true);
      latestLoad.current({ quiet: true });
    };
    window.addEventListener('focus', again);
    document.addEventListener('visibilitychange', again);
    const timer = setInterval(() => {
      if (document.visibilityState === 'hidden' || !document.hasFocus() || pendingRef.current) return;
      latestLoad.current({ quiet: true });
    }, pollMs);
    return () => {
      window.removeEventListener('focus', again);
      document.removeEventListener('visibilitychange', again);
      clearInterval(timer);
    };
  }, [pollMs]);

  const guideTarget = detail?.kind === 'guide' ? detail : null;
  const loadGuide = useCallback(async () => {
    if (!guideTarget) return;
    const seq = ++guideSeq.current;
    setGuideLoading(true);
    try {
      const target = guideTarget.id ? { id: guideTarget.id } : { slug: guideTarget.slug };
      const reply = await request('space', { ...target, view: 'public' });
      if (!mounted.current || seq !== guideSeq.current) return;
      setGuide({ space: reply?.space || null, accountKey: reply?.accountKey ?? null });
    } catch (failure) {
      if (!mounted.current || seq !== guideSeq.current) return;
      setGuide(null);
      setDetail(null);
      setError(messageOf(failure));
    } finally {
      if (mounted.current && seq === guideSeq.current) setGuideLoading(false);
    }
  }, [request, guideTarget?.id, guideTarget?.slug]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    loadGuide();
  }, [loadGuide, changes]);

  const changed = useCallback(() => {
    setChanges((value) => value + 1);
    latestLoad.current({ quiet: true });
  }, []);

  const navigate = (nextTab, nextDetail = null) => guard(() => {
    setOverlay(null);
    setDetail(nextDetail);
    if (nextDetail?.kind !== 'guide') setGuide(null);
    setTab(nextTab);
    setReviewAccount(nextTab === 'review' ? accountKey : null);
    setError('');
    setNotice('');
    setSearchInput('');
    setSearch('');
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

  const markRead = useCallback(async (eventId) => {
    if (!readable || !accountKey) return false;
    const account = accountKey;
    try {
      await request('ack', { eventId, requestKey: newRequestKey(), accountKey: account });
    } catch {
      return false;
    }
    if (!mounted.current || seenAccount.current !== account) return false;
    setSnapshot((held) => ({ ...held, items: held.items.map((item) => (item?.eventId === eventId ? { ...item, unread: false } : item)) }));
    latestLoad.current({ quiet: true });
    return true;
  }, [readable, accountKey, request]);

  const access = useMemo(() => ({ connect, suspended: Boolean(connecting), canRead: checking ? undefined : readable, accountKey }),
    [connect, connecting, checking, readable, accountKey]);

  const workspaceOtherAccount = detail?.kind === 'workspace' && detail.accountKey !== accountKey;
  const reviewAllowed = readable && reviewAccount === accountKey && Boolean(snapshot.isModerator);
  let title = 'Find your next port.';
  if (detail?.kind === 'workspace') title = 'Curator workspace';
  else if (detail?.kind === 'guide') title = 'Curator guide';

  return (
    <CommunityAccessContext.Provider value={access}>
      <div className={`creators-view curators-view${detail ? ' is-detail' : ''}`} inert={connecting ? true : undefined}>
        <header className="creator-page-heading">
          <div>
            {!detail ? <p className="creator-kicker">GOOD GUIDES. NEW POSSIBILITIES.</p> : null}
            <h1>{title}</h1>
            {!detail ? <p>Follow independent voices. Explore the projects they recommend.</p> : null}
          </div>
          <button type="button" className="people-button secondary" disabled={pending} onClick={connect}>Connection</button>
        </header>
        <nav className="creator-tabs" aria-label="Curator pages">
          {[...TABS, ...(snapshot.isModerator ? [['review', 'Review']] : [])].map(([key, label]) => (
            <button key={key} type="button" aria-pressed={!detail && tab === key} onClick={() => navigate(key)}>
              {label}
              {key === 'feed' && Number(snapshot.counts?.unread) > 0 ? <span className="creator-tab-badge">{snapshot.counts.unread}</span> : null}
            </button>
          ))}
        </nav>
        {error ? (
          <div className="people-feedback error" role="alert">
            <p>{error}</p>
            <button type="button" className="people-button secondary" onClick={() => { loadSnapshot(); loadGuide(); }}>Try again</button>
          </div>
        ) : null}
        {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
        {checking && snapshot.connected ? (
          <p className="creator-muted" role="status">Checking this account before showing private curator content. Kept drafts stay in this window.</p>
        ) : null}
        {workspaceOtherAccount ? (
          <p className="creator-muted">This kept workspace draft belongs to the original account. Reconnect that account, or choose another view and explicitly discard it.</p>
        ) : null}

        {detail?.kind === 'workspace' ? (
          <div hidden={workspaceOtherAccount}>
            <Suspense fallback={<p role="status">Opening curator workspace…</p>}>
              <CuratorWorkspace id={detail.id} request={request} toolsRequest={toolsRequest} chooseImage={chooseImage}
                accountKey={accountKey} active={readable && !workspaceOtherAccount} profile={snapshot.profile} epoch={epoch}
                onBack={() => navigate('workspaces')} onChanged={changed} onConnect={connect} onProfileSetup={onProfileSetup}
                onOpenGame={onOpenGame} onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} setDirty={setDirty}
                setPending={setPending} />
            </Suspense>
          </div>
        ) : null}

        {detail?.kind === 'guide' ? (
          <div className="curator-guide-detail">
            <button type="button" className="creator-back creator-text-button" onClick={() => navigate('directory')}>← All curators</button>
            {guideLoading && !shownGuide ? <p role="status">Opening curator guide…</p> : null}
            {shownGuide ? (
              <CuratorGuideView guide={shownGuide} request={request} identityKey={accountKey} following={following}
                followDisabled={guideLoading || checking}
                onFollow={() => withProfile(() => openOverlay({ kind: following ? 'unfollow' : 'follow', guide: shownGuide }))}
                onReportPage={() => withProfile(() => openOverlay({ kind: 'report', selection: {
                  kind: 'page', spaceId: shownGuide.id, contentVersion: shownGuide.contentVersion, guide: shownGuide } }))}
                onReportRecommendation={(entry) => withProfile(() => openOverlay({ kind: 'report', selection: {
                  kind: 'recommendation', spaceId: shownGuide.id, contentVersion: entry.contentVersion, recommendation: entry,
                  guide: shownGuide } }))}
                onOpenGame={onOpenGame} onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} onError={setError} />
            ) : null}
          </div>
        ) : null}

        {!detail && tab === 'review' ? (
          reviewAllowed ? (
            <Suspense fallback={<p role="status">Opening selected reviews…</p>}>
              <CuratorReviewQueue request={request} accountKey={accountKey} active={reviewAllowed} epoch={epoch} setDirty={setDirty}
                setPending={setPending} guard={guard} />
            </Suspense>
          ) : (
            <p className="creator-empty">Moderator access is unavailable for this checked account. Any kept notes stay private.</p>
          )
        ) : null}

        {!detail && tab !== 'review' ? (
          <CuratorListsPanel tab={tab} snapshot={snapshot} shownTab={snapshotTab === listView} readable={readable} checking={checking}
            loading={loading} request={request} searchInput={searchInput} search={search} language={language} unreadOnly={unreadOnly}
            onSearchInput={setSearchInput}
            onSearch={(text) => guard(() => setSearch(text.trim()))}
            onLanguage={(value) => guard(() => setLanguage(value))}
            onUnreadOnly={(value) => guard(() => setUnreadOnly(value))}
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
