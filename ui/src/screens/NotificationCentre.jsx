import { useRef, useState } from 'react';
import { useLoadedStart } from '../view/useLoadedStart.js';
import { PageTitle } from '../components/PageTitle.jsx';
import { Button } from '../components/Button.jsx';
import { Icon } from '../components/Icon.jsx';
import { IconEmptyState } from '../components/IconEmptyState.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { useControlRefs, useFocusKeeper } from '../view/useFocusKeeper.js';
import { NOTIFICATION_CATEGORIES, countUnreadAlerts, startingFilter, visibleNotices } from '../data/notifications.js';
import { previewNotificationAction } from '../preview/preview.js';
import { NoticeRow } from './notifications/NoticeRow.jsx';
import { NotificationPreferences } from './notifications/NotificationPreferences.jsx';

/** The local history of install results, release checks and unlocks, with a switch per category. */
export function NotificationCentre({ initialFilter, initialPreferences = false }) {
  const start = useViewPart((view) => ({ loaded: view.loaded, filter: startingFilter(view.state, initialFilter) }));
  const [filter, setFilter] = useLoadedStart(start.loaded, () => start.filter);
  const app = useViewPart((view) => ({
    history: view.state.notifications,
    warning: view.state.notificationWarning,
    unread: countUnreadAlerts(view.state),
    games: view.games,
    releases: view.state.releases,
    covers: view.covers,
    native: view.native,
    busy: Boolean(view.busy),
  }));
  const actions = useActions();
  const { history, warning, busy, unread } = app;
  const [category, setCategory] = useState('all');
  const [panelOpen, setPanelOpen] = useState(initialPreferences);
  const [status, setStatus] = useState('');

  const games = new Map(app.games.map((game) => [game.id, game]));
  const notices = visibleNotices(history, { filter, category });

  const act = async (action, id = '', enabled = null) => {
    if (!app.native) {
      return actions.applyPreviewNotifications((h) => previewNotificationAction(h, { action, id, category: id, enabled }));
    }
    return (await actions.mutate('notification_action', { action, id, enabled })) !== null;
  };
  const controls = useControlRefs();
  const focus = useFocusKeeper();
  const heading = useRef(null);
  const readFilter = useRef(null);
  // A control that leaves itself disabled or its row off the list hands the focus on: "Mark all
  // read" to the read filter beside it, a row's control to the next row's same control, else the
  // previous row's, else the list's heading. `command` shows its outcome before the last look.
  const keepFocus = async (candidates, command) => {
    focus.keep(candidates);
    try {
      await command();
    } finally {
      focus.settle();
    }
  };
  const rowsAround = (notice, control) => {
    const at = notices.findIndex((item) => item.id === notice.id);
    const next = notices[at + 1]?.id;
    const previous = at > 0 ? notices[at - 1].id : undefined;
    return () => [controls.get(notice.id, control), controls.get(next, control), controls.get(previous, control), heading.current];
  };
  const markAll = () => keepFocus(() => [readFilter.current?.querySelector('button')], async () => {
    if (await act('read-all')) setStatus('All notifications marked as read.');
  });
  const mark = (notice) => keepFocus(rowsAround(notice, 'mark'), () => act(notice.readAt ? 'unread' : 'read', notice.id));
  const dismiss = (notice) => keepFocus(rowsAround(notice, 'dismiss'), async () => {
    if (await act('dismiss', notice.id)) setStatus('Notification removed from history.');
  });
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
        {notices.map((notice) => (
          <NoticeRow key={notice.id} notice={notice} game={games.get(notice.gameId)}
            release={app.releases?.[notice.gameId]} history={history} covers={app.covers} busy={busy}
            onMark={mark} onLeadOn={leadOn} onDismiss={dismiss} controlRef={(name) => controls.ref(notice.id, name)} />
        ))}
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
        headingRef={heading}
        eyebrow="THE GOOD STUFF. WHEN IT HAPPENS."
        title={<>Your <em>notifications.</em></>}
        action={
          <Button secondary icon="check" disabled={!(history?.items || []).some((n) => !n.readAt)} held={busy} onClick={markAll}>
            Mark all read
          </Button>
        }
      >
        Install results, checked releases and progress you actually earned. Your history stays on this computer.
      </PageTitle>
      <p className="sr-only" role="status" aria-live="polite">{status}</p>
      <div className="notice-toolbar">
        <div className="filter-chips" role="group" aria-label="Read state" ref={readFilter}>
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
        <NotificationPreferences history={history} disabled={Boolean(warning)} held={busy}
          onSwitch={(key, enabled) => act('category', key, enabled)} />
      ) : null}
      {body}
      <p className="journey-footnote">
        <Icon name="shield" /> Keeps the latest 200 notifications. Dismissing an alert does not change a download, game or
        achievement.
      </p>
    </section>
  );
}
