// One published creator update. An unread one with a read action marks itself read the first
// time it is wholly inside the window while the window is visible and focused — never for a
// glimpse of its top, and only once.
import { useEffect, useRef } from 'react';
import { formatCommunityDate, textOf } from './storefrontText.js';
import { useLatest } from '../../view/useLatest.js';

function fullyInView(node) {
  const box = node.getBoundingClientRect();
  return box.top >= 0 && box.bottom <= window.innerHeight;
}
const watching = () => document.visibilityState === 'visible' && document.hasFocus();

export function CreatorUpdateCard({ update, onOpenCreator, onReport, onRead }) {
  const node = useRef(null);
  const read = useRef(false);
  const unread = Boolean(update.unread) && Boolean(onRead);
  const latestRead = useLatest(onRead);

  useEffect(() => {
    if (!unread || read.current || !node.current) return undefined;
    const look = () => {
      if (read.current || !node.current || !watching() || !fullyInView(node.current)) return;
      read.current = true;
      latestRead.current?.(update);
    };
    const observer = typeof IntersectionObserver === 'function' ? new IntersectionObserver(look, { threshold: 1 }) : null;
    observer?.observe(node.current);
    window.addEventListener('focus', look);
    window.addEventListener('scroll', look, true);
    document.addEventListener('visibilitychange', look);
    return () => {
      observer?.disconnect();
      window.removeEventListener('focus', look);
      window.removeEventListener('scroll', look, true);
      document.removeEventListener('visibilitychange', look);
    };
  }, [unread, update]);

  const spaceId = update.creator?.spaceId || update.spaceId;
  return (
    <article ref={node} className={`creator-update${update.unread ? ' is-unread' : ''}`}>
      <div className="creator-update-meta">
        <span className="creator-kicker">{textOf(update.kind)}</span>
        <span>{formatCommunityDate(update.publishedAt)}</span>
        {update.unread ? <span className="creator-new">Unread</span> : null}
      </div>
      <h3>{textOf(update.title)}</h3>
      {textOf(update.creator?.title) && onOpenCreator ? (
        <button type="button" className="creator-text-button" onClick={() => onOpenCreator(spaceId)}>{textOf(update.creator.title)}</button>
      ) : null}
      <p className="creator-update-body">{textOf(update.body)}</p>
      <div className="creator-card-actions">
        {unread ? (
          <button type="button" className="people-button secondary" onClick={() => {
            read.current = true;
            onRead(update);
          }}>Mark as read</button>
        ) : null}
        {onReport ? <button type="button" className="people-button secondary" onClick={() => onReport(update)}>Report update</button> : null}
      </div>
    </article>
  );
}
