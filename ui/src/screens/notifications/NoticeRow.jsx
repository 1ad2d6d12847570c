// One notice of the history: its game or category picture, its state and time, and its actions.
import { GameArt } from '../../components/GameArt.jsx';
import { Icon } from '../../components/Icon.jsx';
import { IsolatedText } from '../../components/IsolatedText.jsx';
import { heldWhileBusy } from '../../components/heldWhileBusy.js';
import { categoryOf, isUnreadAlert, noticeLeadOn, noticeState, noticeTime } from '../../data/notifications.js';

/**
 * `controlRef(name)` keeps the row's "mark" and "dismiss" buttons for the screen, which moves the
 * focus on to them when a row leaves the list. While a command runs they are held, not disabled,
 * so the one pressed keeps the focus.
 */
export function NoticeRow({ notice, game, release, history, covers, busy, onMark, onLeadOn, onDismiss, controlRef }) {
  const cat = categoryOf(notice.category);
  const lead = noticeLeadOn(notice, Boolean(game));
  const alert = isUnreadAlert(history, notice);
  const stamp = new Date(notice.createdAt);
  // Notices quote the game's title and its release's tag and name, which come from outside.
  const names = [game?.title, release?.tag, release?.name];
  return (
    <article className={alert ? 'notice-row is-unread' : 'notice-row'}>
      <div className="notice-art">{game ? <GameArt game={game} cover={covers?.[game.id]} /> : <Icon name={cat.icon} />}</div>
      <div className="notice-copy">
        <p className="notice-meta">
          <span className="notice-category">{cat.label}</span>
          <span>{noticeState(history, notice)}</span>
          <time dateTime={Number.isNaN(stamp.getTime()) ? undefined : stamp.toISOString()}>{noticeTime(notice.createdAt)}</time>
        </p>
        <h2><IsolatedText text={notice.title} names={names} /></h2>
        <p><IsolatedText text={notice.message} names={names} /></p>
        <div className="notice-actions">
          <button type="button" className="text-button" ref={controlRef('mark')}
            aria-label={`${notice.readAt ? 'Mark unread' : 'Mark read'}: ${notice.title}`}
            {...heldWhileBusy(busy, { onClick: () => onMark(notice) })}>
            {notice.readAt ? 'Mark unread' : 'Mark read'}
          </button>
          <button type="button" className="text-button" disabled={busy || lead.off} onClick={() => onLeadOn(notice, lead.to)}>
            {lead.label} <Icon name="arrow" />
          </button>
        </div>
      </div>
      <button type="button" className="icon-button notice-dismiss" ref={controlRef('dismiss')} aria-label={`Dismiss: ${notice.title}`}
        {...heldWhileBusy(busy, { onClick: () => onDismiss(notice) })}>
        <Icon name="close" />
      </button>
    </article>
  );
}
