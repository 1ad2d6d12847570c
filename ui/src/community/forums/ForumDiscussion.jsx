// One open discussion: its facts and actions, the opening post, the replies page by page, and
// the reply composer or why replies are closed.
import { listOf } from '../kit/lists.js';
import { ForumPost, replyCountText } from './ForumParts.jsx';
import { FORUM_KIND_LABELS, formatForumDate } from './forumRules.js';
import { replyActions, threadActions } from './forumPostActions.js';

export function ForumDiscussion({ loads, flows, projects, composer, avatarRequest, onConnect, onOpenProfile }) {
  const { open, thread, loading, connected, newActivity, loadThread } = loads;
  const { draft, pending, guard, closeComposer, setModal, act, compose, composerApi } = flows;
  if (!thread) return loading ? <p className="forum-loading" role="status">Opening the conversation…</p> : null;
  const project = projects.find((p) => p.id === thread.projectId);
  const posts = listOf(open.posts);
  const active = thread.status === 'active';
  const canReplyHere = active && !thread.locked;
  const busy = pending || loading;
  const isAdmin = Boolean(loads.account.isAdmin);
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
      <ForumPost id={`forum-post-${thread.id}`} post={thread} original actions={threadActions(thread, busy, flows)} avatarRequest={avatarRequest}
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
            removedText={removed} extraTag={post.isThreadAuthor ? 'Discussion author' : ''} actions={replyActions(thread, post, busy, flows)}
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
