import { Icon } from '../components/Icon.jsx';
import { BrandMark } from '../components/BrandMark.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { PAGE_VERSION } from '../data/config.js';
import { remembered } from '../data/remembered.js';
import { isCommunitySection, sidebarRows } from '../screens/screenTable.js';

const MAIN_NAV = sidebarRows('main');
const SHELF_NAV = sidebarRows('shelves');
const BOTTOM_NAV = sidebarRows('bottom');

function badgeFor(kind, app) {
  if (kind === 'library') return <b>{app.libraryCount}</b>;
  if (kind === 'wishlist') return <b>{app.wishlistCount > 0 ? app.wishlistCount : ''}</b>;
  if (kind === 'downloads' && app.downloadCount > 0) return <b>{app.downloadCount}</b>;
  return null;
}

// Counted again only when the games or the preferences moved, not at every state read.
const wishlistCount = remembered(
  (view) => view.games.filter((game) => view.gamePrefs(game.id).wishlist).length,
  (view) => [view.games, view.prefs],
);

const sidebarPicks = (view) => ({
  screen: view.screen,
  selected: view.selected,
  collection: view.collection,
  native: view.native,
  offline: view.settings.offline,
  collections: view.prefs.collections,
  libraryCount: view.state.entries.length,
  wishlistCount: wishlistCount(view),
  downloadCount: view.activeDownloads.length,
});

/** A navigation row: `active` colours it, and it is the current page only while no game is open. */
function NavItem({ active, gameOpen, onClick, children }) {
  return (
    <button
      type="button"
      className={active ? 'active' : undefined}
      aria-current={active && !gameOpen ? 'page' : undefined}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function Sidebar({ animationKey, updateStatus }) {
  const app = useViewPart(sidebarPicks);
  const { nav, setDialog } = useActions();
  const { screen: current, selected, collection, native, offline } = app;
  const edition = updateStatus?.channel === 'testers' ? 'Dorvo Testers' : 'Dorvo';
  const version = updateStatus?.currentVersion || PAGE_VERSION;
  // The entry of a screen from the screen table. A community section's entry stands for every
  // section of the community bar.
  const screenItem = (row) => (
    <NavItem key={row.name} active={current === row.name || (Boolean(row.section) && isCommunitySection(current))}
      gameOpen={Boolean(selected)} onClick={() => nav(row.name)}>
      <Icon name={row.sidebar.icon} />
      <span>{row.sidebar.label}</span>
      {row.sidebar.badge ? badgeFor(row.sidebar.badge, app) : null}
    </NavItem>
  );

  return (
    <aside className="sidebar">
      <button type="button" className="brand-button" aria-label="Dorvo home" onClick={() => nav('home')}>
        <BrandMark className="wordmark" animationKey={animationKey} />
      </button>
      <div className="edition">
        <i aria-hidden="true" />
        <span>
          {edition} <b>{version}</b>
        </span>
      </div>
      <nav className="main-nav" aria-label="Main navigation">
        {MAIN_NAV.map(screenItem)}
      </nav>
      <div className="collection-heading">
        <span>YOUR SHELVES</span>
        <button
          type="button"
          className="icon-button"
          aria-label="Create collection"
          onClick={() => setDialog({ kind: 'collection' })}
        >
          <Icon name="plus" />
        </button>
      </div>
      <nav className="collection-nav" aria-label="Library shelves">
        {SHELF_NAV.map(screenItem)}
        {app.collections.map((item) => {
          const active = current === 'collection' && collection === item.id;
          return (
            <NavItem key={item.id} active={active} gameOpen={Boolean(selected)} onClick={() => nav('collection', item.id)}>
              {item.rules ? <Icon name="compass" /> : <i className={['dot', item.color].filter(Boolean).join(' ')} />}
              <span>{item.name}</span>
              {item.rules ? <small className="smart-badge">Smart</small> : null}
            </NavItem>
          );
        })}
      </nav>
      <div className="sidebar-bottom">
        {BOTTOM_NAV.map(screenItem)}
        <div className="local-status">
          <span>
            <i className={native ? 'ready' : undefined} aria-hidden="true" />
            {native ? (offline ? 'Offline · local library' : 'Online features enabled') : 'Browser preview'}
          </span>
          <small>{native ? 'Saved on this computer' : 'Library tools available in Windows app'}</small>
        </div>
      </div>
    </aside>
  );
}
