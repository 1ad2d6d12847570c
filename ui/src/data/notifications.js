// The notification history as the bell and the notification centre read it.

export const NOTIFICATION_CATEGORIES = [
  { key: 'downloads', label: 'Downloads', icon: 'download' },
  { key: 'updates', label: 'Project releases', icon: 'compass' },
  { key: 'achievements', label: 'Achievements', icon: 'star' },
];

export const categoryOf = (key) => NOTIFICATION_CATEGORIES.find((c) => c.key === key) || NOTIFICATION_CATEGORIES[1];

const enabledMap = (history) => history?.enabled || {};
const isEnabled = (history, category) => enabledMap(history)[category] !== false;

/** An unread notice of a category that is switched on: only these count as alerts. */
export const isUnreadAlert = (history, notice) => !notice.readAt && isEnabled(history, notice.category);

export function countUnreadAlerts(state) {
  const history = state?.notifications;
  return (history?.items || []).filter((notice) => isUnreadAlert(history, notice)).length;
}

export function startingFilter(state, initialFilter) {
  if (initialFilter === 'unread' || initialFilter === 'all') return initialFilter;
  return countUnreadAlerts(state) > 0 ? 'unread' : 'all';
}

export function visibleNotices(history, { filter, category }) {
  return (history?.items || []).filter(
    (notice) =>
      (category === 'all' || notice.category === category) && (filter !== 'unread' || isUnreadAlert(history, notice)),
  );
}

/** "Unread", "Read" or "Alerts off" on a notice's meta line. */
export function noticeState(history, notice) {
  if (!isEnabled(history, notice.category)) return 'Alerts off';
  return notice.readAt ? 'Read' : 'Unread';
}

/** The lead-on button of a notice: its label, where it goes and whether it can go there. */
export function noticeLeadOn(notice, gameKnown) {
  if (notice.category === 'downloads') return { label: 'View downloads', to: 'downloads', off: false };
  if (notice.category === 'achievements') return { label: 'View achievements', to: 'achievements', off: !gameKnown };
  return { label: 'View project', to: 'overview', off: !gameKnown };
}

const NOTICE_TIME = { day: 'numeric', month: 'short', hour: '2-digit', minute: '2-digit', hour12: false };

/** "3 Nov, 14:05": the time of a notice in British English. */
export function noticeTime(ms) {
  return new Date(ms).toLocaleString('en-GB', NOTICE_TIME);
}
