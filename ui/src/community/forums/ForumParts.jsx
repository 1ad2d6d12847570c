// Rows and posts of the Discussions screen.
import { CommunityAvatar } from '../kit/CommunityAvatar.jsx';
import { FormattedText } from '../kit/FormattedText.jsx';
import { FORUM_KIND_LABELS, formatForumDate } from './forumRules.js';
import { forumProject } from './forumProjects.js';

const replies = (count) => `${Number(count) || 0} ${Number(count) === 1 ? 'reply' : 'replies'}`;
export { replies as replyCountText };

export function ForumThreadRow({ thread, onOpen }) {
  const project = forumProject(thread.projectId);
  const title = String(thread.title ?? '');
  return (
    <li className={`forum-thread-row${thread.unread ? ' is-unread' : ''}`}>
      {project?.image ? <img src={project.image} alt="" width="96" height="54" /> : <span className="forum-empty-symbol" aria-hidden="true">//</span>}
      <div>
        <p className="forum-row-tags">
          <span>{project ? project.title : 'Archived project'}</span>
          <span>{FORUM_KIND_LABELS[thread.kind] || FORUM_KIND_LABELS.discussion}</span>
          {thread.resolved ? <span className="forum-resolved">✓ Resolved</span> : null}
          {thread.locked ? <span className="forum-locked">Locked</span> : null}
          {thread.status === 'hidden' ? <span>Under moderation</span> : null}
        </p>
        <h3><button type="button" className="forum-row-title" onClick={onOpen}>{title}</button></h3>
        <p className="forum-row-meta">
          {String(thread.author?.displayName ?? '')} · {formatForumDate(thread.bumpedAt)}
          {thread.unread ? <span className="forum-unread-label"> Unread</span> : null}
        </p>
      </div>
      <div className="forum-reply-count">
        <span>{replies(thread.replyCount)}</span>
        <button type="button" className="people-icon" aria-label={`Open discussion: ${title}`} onClick={onOpen}>↗</button>
      </div>
    </li>
  );
}

export function ForumAuthor({ author, avatarRequest, onOpenProfile }) {
  const name = String(author?.displayName ?? '');
  const handle = author?.handle ? String(author.handle) : '';
  const role = author?.moderator ? 'Moderator' : author?.creator ? 'Community creator' : author?.isSelf ? 'You' : 'Member';
  return (
    <div className="forum-author">
      <CommunityAvatar profile={author || {}} request={avatarRequest} />
      <div>
        {handle ? (
          <button type="button" className="forum-author-name" aria-label={`View @${handle}'s profile in your browser`}
            onClick={() => onOpenProfile?.(handle)}>{name} ↗</button>
        ) : <span className="forum-author-name">{name}</span>}
        <span className="forum-author-tag">{role}</span>
      </div>
    </div>
  );
}

/** The opening post or a reply, with its actions (a list of {label, onClick, primary}). */
export function ForumPost({ id, post, original, answer, removedText, note, extraTag, actions, avatarRequest, onOpenProfile }) {
  const removed = Boolean(removedText);
  const classes = ['forum-post', original ? 'forum-original' : '', answer ? 'is-answer' : '', removed ? 'is-removed' : ''].filter(Boolean).join(' ');
  return (
    <article id={id} tabIndex={-1} className={classes}>
      <header className="forum-post-head">
        <ForumAuthor author={post.author} avatarRequest={avatarRequest} onOpenProfile={onOpenProfile} />
        {extraTag ? <span className="forum-author-tag">{extraTag}</span> : null}
        <time dateTime={String(post.createdAt ?? '')}>{formatForumDate(post.createdAt)}</time>
        {answer ? <span className="forum-answer-label">✓ Marked answer</span> : null}
      </header>
      {removed ? <p className="forum-removed">{removedText}</p> : <FormattedText text={String(post.body ?? '')} />}
      {note ? <p className="forum-edit-note">{note}</p> : null}
      {actions.length ? (
        <div className="forum-post-actions">
          {actions.map((action) => (
            <button key={action.label} type="button" className={`people-button${action.primary ? '' : ' secondary'}`}
              disabled={action.disabled} onClick={action.onClick}>{action.label}</button>
          ))}
        </div>
      ) : null}
    </article>
  );
}
