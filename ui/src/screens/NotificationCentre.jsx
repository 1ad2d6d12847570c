import { useState } from 'react';
import { useLoadedStart } from '../view/useLoadedStart.js';
import { PageTitle } from '../components/PageTitle.jsx';
import { Button } from '../components/Button.jsx';
import { GameArt } from '../components/GameArt.jsx';
import { Icon } from '../components/Icon.jsx';
import { IconEmptyState } from '../components/IconEmptyState.jsx';
import { useActions, useView } from '../view/context.js';
import {
  NOTIFICATION_CATEGORIES, categoryOf, countUnreadAlerts, isUnreadAlert, noticeLeadOn, noticeState, noticeTime,
  startingFilter, visibleNotices,
} from '../data/notifications.js';
import { previewNotificationAction } from '../preview/preview.js';

/** The local history of install results, release checks and unlocks, with a switch per category. */
export function NotificationCentre({ initialFilter, initialPreferences = false }) {
  const app = useView();
  const actions = useActions();
  const history = app.state.notifications;
  const warning = app.state.notificationWarning;
  const [filter, setFilter] = useLoadedStart(app.loaded, () => startingFilter(app.state, initialFilter));
  const [category, setCategory] = useState('all');
  const [panelOpen, setPanelOpen] = useState(initialPreferences);
  const [status, setStatus] = useState('');

  const busy = Boolean(app.busy);
  const unread = countUnreadAlerts(app.state);
  const games = new Map(app.games.map((game) => [game.id, game]));
  const notices = visibleNotices(history, { filter, category });

  const act = async (action, id = '', enabled = null) => {
    if (!app.native) {
      return actions.applyPreviewNotifications((h) => previewNotificationAction(h, { action, id, category: id, enabled }));
    }
    return (await actions.mutate('notification_action', { action, id, enabled })) !== null;
  };
  const markAll = async () => {
    if (await act('read-all')) setStatus('All notifications marked as read.');
  };
  const dismiss = async (notice) => {
    if (await act('dismiss', notice.id)) setStatus('Notification removed from history.');
  };
  const leadOn = async (notice, to) => {
    if (!(await act('read', notice.id))) return;
    if (to === 'downloads') actions.nav('downloads');
    else actions.openGame(notice.gameId, to);
  };

  let body;
  if (warning) {
    body = (
      <IconEmptyState
        icon="shield"
        title="Notification history needs attention."
        action={
          <Button secondary icon="folder" disabled={!app.native || busy}
            onClick={() => actions.mutate('open_folder', { gameId: null })}>
            Open app storage
          </Button>
        }
      >
        {warning} Keep a copy of notifications-v1.json before repairing it. Your library and games remain available.
      </IconEmptyState>
    );
  } else if (notices.length) {
    body = (
      <div className="notice-list">
        {notices.map((notice) => {
          const game = games.get(notice.gameId);
          const cat = categoryOf(notice.category);
          const lead = noticeLeadOn(notice, Boolean(game));
          const alert = isUnreadAlert(history, notice);
          const stamp = new Date(notice.createdAt);
          return (
            <article key={notice.id} className={alert ? 'notice-row is-unread' : 'notice-row'}>
              <div className="notice-art">{game ? <GameArt game={game} covers={app.covers} /> : <Icon name={cat.icon} />}</div>
              <div className="notice-copy">
                <p className="notice-meta">
                  <span className="notice-category">{cat.label}</span>
                  <span>{noticeState(history, notice)}</span>
                  <time dateTime={Number.isNaN(stamp.getTime()) ? undefined : stamp.toISOString()}>{noticeTime(notice.createdAt)}</time>
                </p>
                <h2>{notice.title}</h2>
                <p>{notice.message}</p>
                <div className="notice-actions">
                  <button type="button" className="text-button" disabled={busy}
                    aria-label={`${notice.readAt ? 'Mark unread' : 'Mark read'}: ${notice.title}`}
                    onClick={() => act(notice.readAt ? 'unread' : 'read', notice.id)}>
                    {notice.readAt ? 'Mark unread' : 'Mark read'}
                  </button>
                  <button type="button" className="text-button" disabled={busy || lead.off} onClick={() => leadOn(notice, lead.to)}>
                    {lead.label} <Icon name="arrow" />
                  </button>
                </div>
              </div>
              <button type="button" className="icon-button notice-dismiss" aria-label={`Dismiss: ${notice.title}`} disabled={busy}
                onClick={() => dismiss(notice)}>
                <Icon name="close" />
              </button>
            </article>
          );
        })}
      </div>
    );
  } else if (filter === 'unread') {
    body = (
      <IconEmptyState icon="bell" title="You’re caught up."
        action={<Button secondary onClick={() => setFilter('all')}>View all history</Button>}>
        No unread alerts match this view. Muted categories are available in All history.
      </IconEmptyState>
    );
  } else {
    body = (
      <IconEmptyState icon="bell" title="Quiet is a good place to start."
        action={<Button secondary icon="compass" onClick={() => actions.nav('discover')}>Explore projects</Button>}>
        New install results, release checks and achievement unlocks will appear here. Existing activity is not
        re-announced when you first open this version.
      </IconEmptyState>
    );
  }

  return (
    <section className="notification-centre">
      <PageTitle
        eyebrow="THE GOOD STUFF. WHEN IT HAPPENS."
        title={<>Your <em>notifications.</em></>}
        action={
          <Button secondary icon="check" disabled={busy || !(history?.items || []).some((n) => !n.readAt)} onClick={markAll}>
            Mark all read
          </Button>
        }
      >
        Install results, checked releases and progress you actually earned. Your history stays on this computer.
      </PageTitle>
      <p className="sr-only" role="status" aria-live="polite">{status}</p>
      <div className="notice-toolbar">
        <div className="filter-chips" role="group" aria-label="Read state">
          {[['unread', `Unread (${unread})`], ['all', 'All history']].map(([value, label]) => (
            <button key={value} type="button" className={filter === value ? 'active' : undefined} aria-pressed={filter === value}
              onClick={() => setFilter(value)}>
              {label}
            </button>
          ))}
        </div>
        <select aria-label="Notification category" value={category} onChange={(event) => setCategory(event.target.value)}>
          <option value="all">All categories</option>
          {NOTIFICATION_CATEGORIES.map((c) => (
            <option key={c.key} value={c.key}>{c.label}</option>
          ))}
        </select>
        <button type="button" className="text-button notice-preferences-toggle" aria-expanded={panelOpen}
          aria-controls="notification-preferences" onClick={() => setPanelOpen((open) => !open)}>
          <Icon name="settings" /> Notification preferences
        </button>
      </div>
      {panelOpen ? (
        <section id="notification-preferences" className="notice-preferences" aria-label="Notification preferences">
          <h2>Keep the signal. Quiet the rest.</h2>
          <p>
            Choose which categories contribute to unread alerts. History is retained even when a category is muted.
            These controls do not enable desktop popups.
          </p>
          {NOTIFICATION_CATEGORIES.map((c) => {
            const on = history?.enabled?.[c.key] !== false;
            return (
              <label key={c.key} className="toggle-row">
                <span>
                  <strong><Icon name={c.icon} /> {c.label}</strong>
                  <small>{on ? 'Included in unread alerts' : 'History only · alerts off'}</small>
                </span>
                <input type="checkbox" role="switch" aria-label={`Unread alerts for ${c.label.toLowerCase()}`} checked={on}
                  disabled={busy || Boolean(warning)} onChange={(event) => act('category', c.key, event.target.checked)} />
              </label>
            );
          })}
        </section>
      ) : null}
      {body}
      <p className="journey-footnote">
        <Icon name="shield" /> Keeps the latest 200 notifications. Dismissing an alert does not change a download, game or
        achievement.
      </p>
    </section>
  );
}
