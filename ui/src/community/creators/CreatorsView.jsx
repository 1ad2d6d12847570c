// The creators screen: storefront directory, follows and their updates, the user's workspaces,
// invitations and (for moderators) the review queue. Each kind of load has its own counter, so a
// reply that a newer load overtook, or one for another account, never lands on what is shown.
import { Suspense, lazy, useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { listOf, newRequestKey } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { CommunityAccessContext } from '../confirmed/CommunityAccessContext.js';
import { CreatorUpdateCard } from '../storefront/CreatorUpdateCard.jsx';
import { StorefrontView } from '../storefront/StorefrontView.jsx';
import { CreatorConfirmation } from './CreatorConfirmation.jsx';
import { CreatorLists } from './CreatorLists.jsx';
import {
  CREATOR_TABS, CREATOR_TEXTS, EMPTY_SNAPSHOT, REVIEW_TAB, TOOL_TABS, nextSnapshot, readMarks, snapshotView, tabBadge, withUpdateRead,
} from './creatorsScreen.js';
import { messageOf } from '../kit/communityErrors.js';

const workspaceModule = () => import('./workspace/index.js');
const CreatorWorkspace = lazy(() => workspaceModule().then((m) => ({ default: m.CreatorWorkspace })));
const CreatorInvitations = lazy(() => workspaceModule().then((m) => ({ default: m.CreatorInvitations })));
const CreatorReviewQueue = lazy(() => workspaceModule().then((m) => ({ default: m.CreatorReviewQueue })));

const EMPTY_UPDATES = { items: [], nextCursor: null };
const visible = () => document.visibilityState === 'visible';

function KeptBox({ title, text, onConnect }) {
  return (
    <div className="creator-empty creator-preserve" role="status">
      <h2>{title}</h2>
      <p>{text}</p>
      <button type="button" className="people-button secondary" onClick={onConnect}>Connection</button>
    </div>
  );
}

export function CreatorsView({
  request, chooseImage, connecting = false, onConnect, refreshKey = 0, registerLeaveGuard, onOpenGame, onOpenForum, onOpenProfile,
  onProfileSetup, onError, pollMs = 20000,
}) {
  const [snapshot, setSnapshot] = useState(EMPTY_SNAPSHOT);
  const [tab, setTab] = useState('directory');
  const [toolsAccount, setToolsAccount] = useState(null);
  const [epoch, setEpoch] = useState(0);
  const [detail, setDetail] = useState(null);
  const [storefront, setStorefront] = useState(null);
  const [updates, setUpdates] = useState(EMPTY_UPDATES);
  const [searchText, setSearchText] = useState('');
  const [search, setSearch] = useState('');
  const [checking, setChecking] = useState(true);
  const [loading, setLoading] = useState(false);
  const [storefrontLoading, setStorefrontLoading] = useState(false);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [confirmation, setConfirmation] = useState(null);
  const [reason, setReason] = useState('');
  const [appliedRefresh, setAppliedRefresh] = useState(null);
  const snapshotCounter = useRef(0);
  const storefrontCounter = useRef(0);
  const lastAccount = useRef(null);
  const [marks] = useState(readMarks);
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice, { title: CREATOR_TEXTS.leaveTitle, text: CREATOR_TEXTS.leaveText });
  const { guard, setDirty, setPending, flags } = leave;

  const accountKey = snapshot.accountKey ?? null;
  const readable = !connecting && !checking && appliedRefresh === refreshKey && Boolean(snapshot.connected) && !snapshot.needsCommunityGrant;
  const profile = snapshot.profile || null;
  const mayCreate = readable && profile?.status === 'active';
  const moderator = readable && Boolean(snapshot.isModerator);

  const connect = useCallback(() => {
    if (flags.current.pending) setError(CREATOR_TEXTS.waitBeforeReconnect);
    else onConnect?.();
  }, [flags, onConnect]);

  const loadSnapshot = useCallback(async ({ after = '', quiet = false } = {}) => {
    const counter = ++snapshotCounter.current;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    try {
      const reply = await request('snapshot', { view: snapshotView(tab), q: search, ...(after ? { after } : {}) });
      if (counter !== snapshotCounter.current) return;
      const replyAccount = reply?.accountKey ?? null;
      const accountChanged = replyAccount !== lastAccount.current;
      lastAccount.current = replyAccount;
      if (accountChanged) {
        storefrontCounter.current += 1;
        setStorefront(null);
        setUpdates(EMPTY_UPDATES);
        setDetail((shown) => (shown?.kind === 'storefront' ? null : shown));
      }
      setSnapshot((current) => marks.applyTo(replyAccount, nextSnapshot(current, reply, { tab, after, accountChanged })));
      setEpoch((n) => n + 1);
      setAppliedRefresh(refreshKey);
      setChecking(false);
    } catch (failure) {
      if (counter !== snapshotCounter.current) return;
      setError(messageOf(failure));
      if (failure?.status === 401 || failure?.status === 403) {
        lastAccount.current = null;
        setSnapshot({ ...EMPTY_SNAPSHOT, tab });
      }
      setChecking(true);
    } finally {
      if (counter === snapshotCounter.current && !quiet) setLoading(false);
    }
  }, [request, tab, search, refreshKey, marks]);
  const loadRef = useRef(loadSnapshot);
  loadRef.current = loadSnapshot;

  useEffect(() => {
    setChecking(true);
    loadSnapshot();
    return () => {
      snapshotCounter.current += 1;
    };
  }, [loadSnapshot]);

  useEffect(() => {
    const onFocus = () => {
      if (!visible()) return;
      setChecking(true);
      loadRef.current({ quiet: true });
    };
    window.addEventListener('focus', onFocus);
    const timer = setInterval(() => {
      if (visible() && document.hasFocus() && !flags.current.pending) loadRef.current({ quiet: true });
    }, pollMs);
    return () => {
      window.removeEventListener('focus', onFocus);
      clearInterval(timer);
    };
  }, [pollMs, flags]);

  const storefrontKey = detail?.kind === 'storefront' ? `${detail.id || ''}|${detail.slug || ''}` : '';
  const loadStorefront = useCallback(async (after = '') => {
    if (detail?.kind !== 'storefront') return;
    const counter = ++storefrontCounter.current;
    setStorefrontLoading(true);
    try {
      let shown = storefront;
      if (!after) {
        const reply = await request('space', detail.id ? { id: detail.id } : { slug: detail.slug });
        shown = reply?.storefront || null;
      }
      const page = await request('updates', { spaceId: shown?.spaceId, view: 'public', ...(after ? { after } : {}) });
      if (counter !== storefrontCounter.current) return;
      setStorefront(shown);
      setUpdates((current) => ({
        items: after ? [...current.items, ...listOf(page?.items)] : listOf(page?.items), nextCursor: page?.nextCursor ?? null,
      }));
    } catch (failure) {
      if (counter !== storefrontCounter.current) return;
      setStorefront(null);
      setUpdates(EMPTY_UPDATES);
      setError(messageOf(failure));
    } finally {
      if (counter === storefrontCounter.current) setStorefrontLoading(false);
    }
  }, [request, storefrontKey, storefront]); // eslint-disable-line
  const storefrontRef = useRef(loadStorefront);
  storefrontRef.current = loadStorefront;

  useEffect(() => {
    setStorefront(null);
    setUpdates(EMPTY_UPDATES);
    if (storefrontKey) storefrontRef.current();
    return () => {
      storefrontCounter.current += 1;
    };
  }, [storefrontKey, request, accountKey]);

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
  }), [guard, setDirty]);
  const openStorefront = useCallback((id) => navigate('directory', { kind: 'storefront', id }), [navigate]);

  useEffect(() => {
    if (TOOL_TABS.has(tab) && !toolsAccount && readable) setToolsAccount(accountKey);
  }, [tab, toolsAccount, readable, accountKey]);

  const reloadAll = () => {
    loadSnapshot();
    if (storefrontKey) loadStorefront();
  };

  const readUpdate = useCallback((update) => {
    const key = lastAccount.current;
    if (!marks.mark(key, update.id)) return;
    request('ack-update', { requestKey: newRequestKey(), accountKey: key, updateId: update.id })
      .then(() => {
        if (lastAccount.current === key) setSnapshot((current) => withUpdateRead(current, update.id));
      })
      .catch(() => marks.unmark(key, update.id));
  }, [request, marks]);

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
        <header className="creator-page-heading">
          <div>
            {detail ? null : <p className="creator-kicker">THE PEOPLE BEHIND THE PROJECTS</p>}
            <h1>{title}</h1>
            {detail ? null : <p className="creator-muted">Follow the makers. Find their projects. See what’s next.</p>}
          </div>
          <button type="button" className="people-button secondary" onClick={connect}>Connection</button>
        </header>
        <nav className="creator-tabs" aria-label="Creator sections">
          {tabs.map(({ key, label }) => {
            const badge = tabBadge(key, snapshot.counts);
            return (
              <button key={key} type="button" aria-current={!detail && tab === key ? 'page' : undefined} onClick={() => navigate(key)}>
                {label}
                {badge ? <span className="creator-tab-badge">{badge}</span> : null}
              </button>
            );
          })}
        </nav>
        {error ? (
          <div className="people-feedback error creator-error" role="alert">
            <p>{error}</p>
            <button type="button" className="people-button secondary" onClick={reloadAll}>Try again</button>
          </div>
        ) : null}
        {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
        {readable && profile && profile.status !== 'active' ? <p className="people-feedback" role="status">{CREATOR_TEXTS.moderation}</p> : null}

        {workspaceOpen ? (
          <>
            {workspaceShown ? null : (
              <KeptBox title="Your draft is kept." onConnect={connect}
                text="Reconnect the original account to restore this workspace. Private content stays hidden while your identity is being checked." />
            )}
            <div hidden={!workspaceShown} data-kept="workspace">
              <Suspense fallback={<p role="status">Opening creator workspace…</p>}>
                <CreatorWorkspace key={detail.id || 'new'} {...shared} chooseImage={chooseImage} id={detail.id || ''} create={detail.kind === 'create'}
                  originalAccount={detail.accountKey} epoch={epoch} active={workspaceShown} profile={profile}
                  onBack={() => navigate('mine')}
                  onCreated={(id) => {
                    setDetail({ kind: 'workspace', id, manage: true, accountKey: detail.accountKey });
                    loadSnapshot();
                  }}
                  onOpenStorefront={openStorefront} />
              </Suspense>
            </div>
          </>
        ) : detail?.kind === 'storefront' ? (
          <section className="creator-storefront-page">
            <button type="button" className="creator-back creator-text-button" onClick={() => navigate('directory')}>← All creators</button>
            {storefront ? (
              <>
                <StorefrontView storefront={storefront} request={request} identityKey={accountKey} onError={onError}
                  onFollow={() => ask(storefront.following ? 'unfollow' : 'follow', { spaceId: storefront.spaceId, title: storefront.document?.title })}
                  onReport={() => ask('report', { spaceId: storefront.spaceId, contentVersion: storefront.contentVersion, title: storefront.document?.title })}
                  onOpenProfile={onOpenProfile} onOpenGame={onOpenGame} onOpenForum={onOpenForum} />
                <section className="creator-public-updates">
                  <h2 className="creator-section-heading">From the workshop</h2>
                  {updates.items.length ? (
                    <div className="creator-feed">
                      {updates.items.map((update) => (
                        <CreatorUpdateCard key={update.id} update={update}
                          onReport={(u) => ask('report', { spaceId: storefront.spaceId, updateId: u.id, contentVersion: u.contentVersion, title: u.title, body: u.body })} />
                      ))}
                    </div>
                  ) : <p className="creator-muted">No published updates yet.</p>}
                  {updates.nextCursor ? (
                    <button type="button" className="people-button secondary creator-load" disabled={storefrontLoading}
                      onClick={() => loadStorefront(updates.nextCursor)}>Load older updates</button>
                  ) : null}
                </section>
              </>
            ) : storefrontLoading ? <p role="status">Opening storefront…</p> : null}
          </section>
        ) : TOOL_TABS.has(tab) ? (
          <>
            {toolPermitted ? null : (
              <KeptBox title="Your creator tools are kept." onConnect={connect}
                text="Reconnect the original account to restore these tools and any draft. Private content stays hidden during account checks." />
            )}
            {toolsAccount ? (
              <div hidden={!toolPermitted} data-kept="tools">
                <Suspense fallback={<p role="status">Opening creator tools…</p>}>
                  {tab === 'review' ? (
                    <CreatorReviewQueue key={`review-${toolsAccount}`} {...shared} active={toolPermitted} profile={profile} epoch={epoch}
                      isModerator={moderator} onOpenStorefront={openStorefront} />
                  ) : (
                    <CreatorInvitations key={`invitations-${toolsAccount}`} {...shared} active={toolPermitted} profile={profile} epoch={epoch}
                      onSaved={() => loadSnapshot({ quiet: true })} onOpenStorefront={openStorefront} />
                  )}
                </Suspense>
              </div>
            ) : null}
          </>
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
