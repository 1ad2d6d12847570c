// The Discussions screen: the directory of public discussions, one open discussion with its
// replies, and the composer. Each kind of load has its own counter so a late reply never lands
// on what is shown now; an open discussion is watched for new activity.
import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { listOf, newRequestKey } from '../kit/lists.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';
import { ForumComposer } from './ForumComposer.jsx';
import { ForumConfirmDialog, ForumLockDialog, ForumReportDialog } from './ForumDialogs.jsx';
import { ForumPost, ForumThreadRow, replyCountText } from './ForumParts.jsx';
import { ForumModeration } from './ForumModeration.jsx';
import { FORUM_KINDS, FORUM_KIND_LABELS, formatForumDate, mergeDirectoryPage, mergePosts, quoteText } from './forumText.js';
import { messageOf } from '../kit/communityErrors.js';

const EMPTY_SNAPSHOT = { connected: false, profile: null, isAdmin: false, items: [], nextCursor: null };
const SHOW = [['all', 'Latest activity'], ['unanswered', 'Unresolved questions'], ['mine', 'My discussions'], ['followed', 'Followed discussions']];
const WATCHED = ['revision', 'replyCount', 'latestPostId', 'postVersion', 'status'];

function focusPost(postId) {
  const node = document.getElementById(`forum-post-${postId}`);
  if (!node) return;
  node.focus({ preventScroll: true });
  node.scrollIntoView({ block: 'start', behavior: 'instant' });
}

export function ForumsView({ request, avatarRequest, projects, onConnect, connectionLabel, onProfileSetup, onOpenProfile,
  registerLeaveGuard, initialProject, refreshKey, pollMs = 20000 }) {
  const known = (id) => projects.some((project) => project.id === id);
  const [snapshot, setSnapshot] = useState(EMPTY_SNAPSHOT);
  const [threadReply, setThreadReply] = useState(null);
  const [filters, setFilters] = useState(() => ({ project: known(initialProject) ? initialProject : '', kind: '', filter: 'all', q: '' }));
  const [searchText, setSearchText] = useState('');
  const [location, setLocation] = useState({ id: '', post: '', tick: 0 });
  const [draft, setDraft] = useState(null);
  const [loading, setLoading] = useState(true);
  const [pending, setPendingState] = useState(false);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [newActivity, setNewActivity] = useState(false);
  const [modal, setModal] = useState(null);
  const [focusNext, setFocusNext] = useState('');
  const remembered = useRef(null);
  const directoryCounter = useRef(0);
  const threadCounter = useRef(0);
  const heading = useRef(null);
  const composerApi = useRef(null);
  const composerBox = useRef(null);
  const searchId = useId();
  const leave = useCommunityLeaveGuard(registerLeaveGuard, setNotice);
  const { guard, setDirty, setPending } = leave;

  const open = location.id ? threadReply : null;
  const account = location.id && threadReply ? threadReply : snapshot;
  const connected = Boolean(account.connected);
  const profile = account.profile || null;
  const isAdmin = Boolean(account.isAdmin);
  const profileReady = Boolean(profile?.isPublic) && profile?.status === 'active';
  const thread = open?.thread || null;

  // Writes are bound to the account the page shows now.
  const bound = useCallback((action, data = {}) => request(action, { ...data, accountKey: account.accountKey ?? null }),
    [request, account.accountKey]);

  const loadDirectory = useCallback(async (after = '') => {
    const counter = ++directoryCounter.current;
    setLoading(true);
    setError('');
    try {
      const reply = await request('snapshot', { ...filters, after });
      if (counter !== directoryCounter.current) return;
      const items = listOf(reply?.items);
      setSnapshot((current) => ({ ...EMPTY_SNAPSHOT, ...reply, items: after ? mergeDirectoryPage(current.items, items) : items }));
    } catch (failure) {
      if (counter === directoryCounter.current) setError(messageOf(failure));
    } finally {
      if (counter === directoryCounter.current) setLoading(false);
    }
  }, [request, filters]);

  const loadThread = useCallback(async (query = {}, direction = '', focus = '') => {
    if (!location.id) return;
    const counter = ++threadCounter.current;
    setLoading(true);
    setError('');
    try {
      const reply = await request('thread', { id: location.id, ...query });
      if (counter !== threadCounter.current) return;
      setThreadReply((shown) => {
        if (direction && shown?.thread?.id === reply?.thread?.id) {
          return {
            ...shown, ...reply,
            posts: mergePosts(shown.posts, reply?.posts),
            previousCursor: direction === 'after' ? shown.previousCursor : reply?.previousCursor,
            nextCursor: direction === 'before' ? shown.nextCursor : reply?.nextCursor,
          };
        }
        return reply;
      });
      remembered.current = reply?.thread || null;
      setNewActivity(false);
      setFocusNext(focus || (direction ? listOf(reply?.posts)[0]?.id || '' : ''));
    } catch (failure) {
      if (counter === threadCounter.current) setError(messageOf(failure));
    } finally {
      if (counter === threadCounter.current) setLoading(false);
    }
  }, [request, location.id]);

  useEffect(() => {
    if (location.id) return undefined;
    loadDirectory();
    return () => {
      directoryCounter.current += 1;
    };
  }, [location.id, loadDirectory, refreshKey]);

  useEffect(() => {
    if (!location.id) return undefined;
    loadThread(location.post ? { post: location.post } : {}, '', location.post);
    return () => {
      threadCounter.current += 1;
    };
  }, [location, loadThread, refreshKey]);

  useEffect(() => {
    if (loading || !focusNext) return;
    focusPost(focusNext);
    setFocusNext('');
  }, [loading, focusNext, threadReply]);

  const readThrough = open?.readThrough;
  useEffect(() => {
    if (!thread || !connected || thread.status !== 'active') return;
    request('read', { threadId: thread.id, postId: readThrough ?? null })
      .catch(() => setNotice('Read status could not sync. Refresh the discussion to try again.'));
  }, [thread?.id, readThrough, connected, thread?.status, request]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    if (!location.id) return undefined;
    const id = location.id;
    const timer = setInterval(async () => {
      if (document.visibilityState === 'hidden') return;
      try {
        const reply = await request('watch', { id });
        let seen = remembered.current;
        if (!seen) return;
        // A discussion record carries no post version: the first watch after a load sets it.
        if (seen.postVersion === undefined) {
          seen = { ...seen, postVersion: reply?.postVersion };
          remembered.current = seen;
        }
        if (WATCHED.some((field) => String(reply?.[field] ?? '') !== String(seen[field] ?? ''))) setNewActivity(true);
      } catch {
        // A watch that fails may mean the discussion changed: offer a reload rather than an error.
        setNewActivity(true);
      }
    }, pollMs);
    return () => clearInterval(timer);
  }, [location.id, request, pollMs]);

  const focusHeading = () => requestAnimationFrame(() => heading.current?.focus());
  const closeComposer = () => {
    setDraft(null);
    setDirty(false);
  };
  const openDiscussion = (id, post = '') => guard(() => {
    closeComposer();
    setModal(null);
    setThreadReply(null);
    setError('');
    setNotice('');
    setLocation((current) => ({ id, post, tick: current.tick + 1 }));
    focusHeading();
  });
  const toDirectory = () => guard(() => {
    closeComposer();
    setThreadReply(null);
    setModal(null);
    setLocation((current) => ({ id: '', post: '', tick: current.tick + 1 }));
    setNotice('');
    setError('');
    focusHeading();
  });
  const changeFilter = (field, value) => {
    if ((value === 'mine' || value === 'followed') && field === 'filter' && !connected) {
      onConnect();
      return;
    }
    guard(() => {
      setFilters((current) => ({ ...current, [field]: value }));
      closeComposer();
      setNotice('');
    });
  };

  const compose = (mode, post = null, quote = '') => {
    if (!connected) {
      onConnect();
      return;
    }
    if (!profileReady) {
      onProfileSetup();
      return;
    }
    if (draft?.mode === 'reply' && quote && composerApi.current) {
      composerApi.current.quote(quote);
      return;
    }
    guard(() => {
      setDraft({ mode, thread, post, projectId: filters.project, quote, requestKey: newRequestKey() });
      setError('');
      setNotice('');
      requestAnimationFrame(() => composerBox.current?.scrollIntoView({ block: 'start', behavior: 'instant' }));
    });
  };

  const saved = (reply, { mode }) => {
    closeComposer();
    setPending(false);
    setNotice(reply?.recovered ? 'Your saved post was recovered.'
      : mode.startsWith('edit') ? 'Your changes are saved.' : mode === 'create' ? 'Your discussion is posted.' : 'Your reply is posted.');
    if (thread && reply?.threadId === thread.id) loadThread(reply.postId ? { post: reply.postId } : {}, '', reply.postId || '');
    else if (reply?.threadId) setLocation((current) => ({ id: reply.threadId, post: reply.postId || '', tick: current.tick + 1 }));
  };

  const act = async (action, payload, success) => {
    setPendingState(true);
    setPending(true);
    setError('');
    try {
      await bound(action, payload);
      setModal(null);
      setNotice(success);
      if (action === 'delete-thread') {
        closeComposer();
        setThreadReply(null);
        setLocation((current) => ({ id: '', post: '', tick: current.tick + 1 }));
      } else {
        await loadThread();
      }
    } catch (failure) {
      setModal(null);
      // The reload clears the error line as it starts; the failure is shown once it settles.
      await loadThread();
      setError(messageOf(failure));
    } finally {
      setPendingState(false);
      setPending(false);
    }
  };

  const report = (targetType, targetId) => (connected ? setModal({ kind: 'report', targetType, targetId }) : onConnect());
  const quote = (post) => compose('reply', null, quoteText(post));

  const title = draft?.mode === 'create' ? 'Start a discussion.'
    : thread ? String(thread.title ?? '')
      : location.id ? 'Opening discussion…'
        : filters.project ? `${projects.find((p) => p.id === filters.project)?.title ?? ''} discussions`
          : 'Every classic has a conversation.';
  const openProject = projects.find((p) => p.id === filters.project) || null;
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
    <div ref={composerBox}>
      <ForumComposer key={draft.requestKey} draft={draft} projects={projects} profile={profile} accountKey={account.accountKey ?? null}
        request={bound} onDirty={setDirty} onPending={setPending} onSaved={saved} onCancel={() => guard(closeComposer)}
        onAccountChanged={reloadShown} apiRef={composerApi} />
    </div>
  ) : null;

  let body;
  if (draft && draft.mode !== 'reply') body = composer;
  else if (location.id) body = renderDiscussion();
  else body = renderDirectory();

  function renderDiscussion() {
    if (!thread) return loading ? <p className="forum-loading" role="status">Opening the conversation…</p> : null;
    const project = projects.find((p) => p.id === thread.projectId);
    const posts = listOf(open.posts);
    const active = thread.status === 'active';
    const canReplyHere = active && !thread.locked;
    const own = thread.author?.isSelf;
    const busy = pending || loading;
    const threadActions = [
      { label: 'Quote', onClick: () => quote(thread), disabled: busy || !thread.mayReply },
      ...(thread.mayEdit ? [{ label: 'Edit discussion', onClick: () => compose('edit-thread'), disabled: busy }] : []),
      ...(thread.mayDelete ? [{ label: 'Delete discussion', disabled: busy, onClick: () => guard(() => {
        closeComposer();
        setModal({ kind: 'delete-thread' });
      }) }] : []),
      ...(thread.mayResolve ? [{ label: thread.resolved ? 'Reopen question' : 'Mark resolved', disabled: busy,
        onClick: () => act('resolve', { threadId: thread.id, revision: thread.revision, resolved: !thread.resolved },
          thread.resolved ? 'Question reopened.' : 'Question marked resolved.') }] : []),
      ...(!own && active ? [{ label: 'Report', disabled: busy, onClick: () => report('thread', thread.id) }] : []),
    ];
    const replyActions = (post) => {
      if (post.status !== 'active') return [];
      return [
        ...(thread.mayReply ? [{ label: 'Quote', onClick: () => quote(post), disabled: busy }] : []),
        ...(post.mayEdit ? [{ label: 'Edit reply', onClick: () => compose('edit-post', post), disabled: busy }] : []),
        ...(post.mayDelete ? [{ label: 'Delete reply', onClick: () => setModal({ kind: 'delete-post', post }), disabled: busy }] : []),
        ...(thread.mayResolve && thread.acceptedPostId !== post.id ? [{ label: 'Mark as answer', disabled: busy,
          onClick: () => act('resolve', { threadId: thread.id, revision: thread.revision, resolved: true, postId: post.id },
            'Reply marked as the answer.') }] : []),
        ...(!post.author?.isSelf ? [{ label: 'Report reply', onClick: () => report('post', post.id), disabled: busy }] : []),
      ];
    };
    const writeReply = () => (draft?.mode === 'reply' && composerApi.current ? composerApi.current.focus() : compose('reply'));
    return (
      <div className="forum-discussion">
        <p className="forum-discussion-meta">
          {[project?.title ?? 'Archived project', FORUM_KIND_LABELS[thread.kind] || FORUM_KIND_LABELS.discussion,
            thread.versionLabel, thread.platform].filter(Boolean).map((part) => <span key={part}>{String(part)}</span>)}
          {thread.locked ? <span className="forum-locked">Locked</span> : null}
          {thread.resolved ? <span className="forum-resolved">✓ Resolved</span> : null}
        </p>
        <div className="forum-discussion-actions">
          <button type="button" className="people-button secondary" disabled={busy} onClick={() => loadThread()}>Refresh</button>
          {Number(thread.replyCount) > 0 ? (
            <button type="button" className="people-button secondary" disabled={busy}
              onClick={() => guard(() => loadThread({ tail: '1' }, '', thread.latestPostId))}>Jump to latest</button>
          ) : null}
          {thread.mayReply ? <button type="button" className="people-button" disabled={busy} onClick={writeReply}>Write a reply</button> : null}
          <button type="button" className="people-button secondary" disabled={busy} onClick={() => (connected
            ? act('subscribe', { threadId: thread.id, followed: !thread.followed }, thread.followed ? 'Discussion unfollowed.' : 'Discussion followed.')
            : onConnect())}>{thread.followed ? 'Following · unfollow' : 'Follow discussion'}</button>
          {isAdmin ? (
            <button type="button" className="people-button secondary" disabled={busy} onClick={() => setModal({ kind: 'lock' })}>
              {thread.locked ? 'Unlock discussion' : 'Lock discussion'}
            </button>
          ) : null}
        </div>
        {newActivity ? (
          <div className="forum-activity" role="status">
            <span>New activity in this discussion.</span>
            <button type="button" className="people-button secondary" onClick={() => guard(() => {
              closeComposer();
              loadThread({ tail: '1' }, '', thread.latestPostId);
            })}>Review latest</button>
          </div>
        ) : null}
        {thread.status === 'deleted' ? <p className="forum-closed-note">This discussion was deleted and is no longer public.</p> : null}
        {thread.status === 'hidden' ? <p className="forum-closed-note">This discussion is hidden by moderation. It is not publicly visible.</p> : null}
        <ForumPost id={`forum-post-${thread.id}`} post={thread} original actions={threadActions} avatarRequest={avatarRequest}
          onOpenProfile={onOpenProfile}
          note={thread.updatedAt && thread.updatedAt !== thread.createdAt ? `Updated ${formatForumDate(thread.updatedAt)}` : ''} />
        {thread.acceptedPostId ? (
          <div className="forum-answer-banner">
            <span>✓ The discussion author or moderator marked an answer.</span>
            <button type="button" className="people-button secondary"
              onClick={() => guard(() => loadThread({ post: thread.acceptedPostId }, '', thread.acceptedPostId))}>Go to answer</button>
          </div>
        ) : null}
        <div className="forum-replies-heading">
          <h2>{replyCountText(thread.replyCount)}</h2>
          <p>Chronological · removed entries keep their place</p>
        </div>
        {open.previousCursor ? (
          <button type="button" className="people-button secondary forum-more" disabled={busy}
            onClick={() => loadThread({ before: open.previousCursor }, 'before')}>Load earlier replies</button>
        ) : null}
        {posts.map((post) => {
          const removed = post.status === 'active' ? ''
            : post.status === 'hidden' ? 'This reply was removed by moderation.' : 'This reply was deleted by its author.';
          return (
            <ForumPost key={post.id} id={`forum-post-${post.id}`} post={post} answer={thread.acceptedPostId === post.id}
              removedText={removed} extraTag={post.isThreadAuthor ? 'Discussion author' : ''} actions={replyActions(post)}
              avatarRequest={avatarRequest} onOpenProfile={onOpenProfile}
              note={!removed && post.updatedAt && post.updatedAt !== post.createdAt ? `Edited ${formatForumDate(post.updatedAt)}` : ''} />
          );
        })}
        {open.nextCursor ? (
          <button type="button" className="people-button secondary forum-more" disabled={busy}
            onClick={() => loadThread({ after: open.nextCursor }, 'after')}>Load more replies</button>
        ) : null}
        {draft?.mode === 'reply' ? composer : canReplyHere ? (
          <div className="forum-reply-invite">
            <div>
              <h3>Have something to add?</h3>
              <p>Share a fix, ask a follow-up, or thank someone for the help.</p>
            </div>
            <button type="button" className="people-button" disabled={busy} onClick={writeReply}>
              {thread.mayReply ? 'Write a reply' : connected ? 'Open profile to reply' : 'Sign in to reply'}
            </button>
          </div>
        ) : (
          <p className="forum-closed-note">{thread.locked && active ? 'Replies are closed while this discussion is locked.'
            : 'This discussion is no longer accepting replies.'}</p>
        )}
      </div>
    );
  }

  function renderDirectory() {
    const items = listOf(snapshot.items);
    const narrowed = Boolean(filters.q) || filters.filter !== 'all';
    const search = (event) => {
      event.preventDefault();
      const q = searchText.trim();
      guard(() => setFilters((current) => ({ ...current, q })));
    };
    return (
      <div className="forum-directory-layout">
        <div>
          <div className="forum-browser-tools">
            <div className="forum-filter-grid">
              <label>Project
                <select value={filters.project} onChange={(event) => changeFilter('project', event.target.value)}>
                  <option value="">All catalogue projects</option>
                  {projects.map((project) => <option key={project.id} value={project.id}>{project.title}</option>)}
                </select>
              </label>
              <label>Type
                <select value={filters.kind} onChange={(event) => changeFilter('kind', event.target.value)}>
                  <option value="">All discussions</option>
                  {FORUM_KINDS.map((kind) => <option key={kind} value={kind}>{FORUM_KIND_LABELS[kind]}</option>)}
                </select>
              </label>
              <label>Show
                <select value={filters.filter} onChange={(event) => changeFilter('filter', event.target.value)}>
                  {SHOW.map(([value, label]) => <option key={value} value={value}>{label}</option>)}
                </select>
              </label>
            </div>
            <form className="forum-search" role="search" onSubmit={search}>
              <label htmlFor={searchId}>Search discussions</label>
              <input id={searchId} maxLength={80} value={searchText} placeholder="Search titles and posts"
                onChange={(event) => setSearchText(event.target.value)} />
              <button type="submit" className="people-button secondary">Search</button>
              {filters.q ? (
                <button type="button" className="people-button secondary" onClick={() => {
                  setSearchText('');
                  guard(() => setFilters((current) => ({ ...current, q: '' })));
                }}>Clear search</button>
              ) : null}
            </form>
          </div>
          {errorBox}
          {loading && items.length === 0 ? <p className="forum-loading" role="status">Opening discussions…</p> : null}
          {!loading && items.length === 0 ? (
            <div className="forum-empty">
              <span className="forum-empty-symbol" aria-hidden="true">//</span>
              <h2>{narrowed || filters.kind ? 'No discussions match those filters.' : 'The next good conversation starts here.'}</h2>
              <p>{narrowed ? 'Try another search or project, or start a discussion of your own.'
                : 'Share what you learned, ask for a hand, or leave a useful trail for the next player.'}</p>
              <button type="button" className="people-button" disabled={pending} onClick={() => compose('create')}>Start a discussion</button>
            </div>
          ) : null}
          {items.length ? (
            <ul className="forum-thread-list">
              {items.map((item) => <ForumThreadRow key={item.id} thread={item} onOpen={() => openDiscussion(item.id)} />)}
            </ul>
          ) : null}
          {snapshot.nextCursor ? (
            <button type="button" className="people-button secondary forum-more" disabled={loading}
              onClick={() => loadDirectory(snapshot.nextCursor)}>{loading ? 'Loading…' : 'Load more discussions'}</button>
          ) : null}
        </div>
        <aside className="forum-directory-aside">
          {openProject?.image ? <img src={openProject.hero || openProject.image} alt="" width="320" height="180" /> : null}
          {openProject ? <h2>{openProject.title}</h2> : null}
          <h3>Good questions get us further.</h3>
          <p>Add the engine version and platform. Explain what you tried. Mark a reply as the answer when it helps.</p>
          <p>Creator labels are self-declared. Moderators have a separate verified role.</p>
          {isAdmin ? <button type="button" className="people-button secondary" onClick={() => setModal({ kind: 'moderation' })}>Review discussion reports</button> : null}
        </aside>
      </div>
    );
  }

  const mutationDialog = () => {
    if (!modal) return null;
    const close = () => setModal(null);
    switch (modal.kind) {
      case 'delete-thread':
        return <ForumConfirmDialog title="Delete this discussion?" text="This removes the discussion from public view. You cannot undo deletion."
          action="Delete discussion" pending={pending} onClose={close}
          onConfirm={() => act('delete-thread', { threadId: thread.id, revision: thread.revision }, 'Your discussion was deleted.')} />;
      case 'delete-post':
        return <ForumConfirmDialog title="Delete your reply?" action="Delete reply" pending={pending} onClose={close}
          text="Your reply text will be deleted. A removed-reply marker stays in the conversation. You cannot undo this."
          onConfirm={() => act('delete-post', { threadId: thread.id, postId: modal.post.id, revision: modal.post.revision }, 'Your reply was deleted.')} />;
      case 'report':
        return <ForumReportDialog onClose={close}
          send={(reason) => bound('report', { targetType: modal.targetType, targetId: modal.targetId, reason })}
          onDone={() => {
            close();
            setNotice('Your report was sent privately to moderators.');
          }} />;
      case 'lock':
        return <ForumLockDialog locked={Boolean(thread?.locked)} onClose={close}
          send={(reason) => bound('lock', { threadId: thread.id, revision: thread.revision, locked: !thread.locked, reason })}
          onDone={() => {
            close();
            setNotice(thread.locked ? 'Discussion unlocked.' : 'Discussion locked.');
            loadThread();
          }} />;
      case 'moderation':
        return <ForumModeration request={bound} onClose={close} onOpen={(id) => {
          close();
          openDiscussion(id);
        }} />;
      default:
        return null;
    }
  };

  const browsing = !location.id && !draft;
  return (
    <section className="people forums">
      <header className="forum-heading">
        <div>
          <p className="people-kicker">Shared discoveries. Better ports.</p>
          <h1 ref={heading} tabIndex={-1}>{title}</h1>
          {!location.id ? <p className="people-lead">Ask a question, compare notes, or help someone get a favourite running.</p> : null}
        </div>
        <div className="forum-heading-actions">
          {isAdmin ? <button type="button" className="people-button secondary" disabled={pending} onClick={() => setModal({ kind: 'moderation' })}>Moderation</button> : null}
          <button type="button" className="people-button secondary" disabled={pending} onClick={onConnect}>{connectionLabel}</button>
          {browsing ? (
            <button type="button" className="people-button" disabled={pending || loading} onClick={() => compose('create')}>New discussion</button>
          ) : (
            <button type="button" className="people-button secondary" disabled={pending} onClick={toDirectory}>← All discussions</button>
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
      {mutationDialog()}
      {leave.dialog}
    </section>
  );
}
