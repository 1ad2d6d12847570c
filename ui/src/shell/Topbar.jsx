import { Icon } from '../components/Icon.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { countUnreadAlerts } from '../data/notifications.js';

export function Topbar({ searchRef, onSearch }) {
  const app = useViewPart((view) => ({ query: view.query, native: view.native, notifications: view.state.notifications }));
  const { nav, setDialog } = useActions();
  const unread = countUnreadAlerts({ notifications: app.notifications });
  return (
    <header className="topbar">
      <label className="search">
        <Icon name="search" />
        <input
          ref={searchRef}
          type="search"
          aria-label="Search games"
          placeholder="Search your next replay…"
          value={app.query}
          onChange={(event) => onSearch(event.target.value)}
        />
        <kbd>Ctrl K</kbd>
      </label>
      <button
        type="button"
        className={unread > 0 ? 'notification-bell has-unread' : 'notification-bell'}
        aria-label={`Notifications, ${unread} unread`}
        onClick={() => nav('notifications')}
      >
        <Icon name="bell" />
        {unread > 0 ? <b>{unread}</b> : null}
      </button>
      <button
        type="button"
        className="add-game"
        disabled={!app.native}
        onClick={() => setDialog({ kind: 'add' })}
      >
        <Icon name="plus" />
        <span>Add a game</span>
      </button>
    </header>
  );
}
