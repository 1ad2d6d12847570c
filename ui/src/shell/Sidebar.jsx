import { Icon } from '../components/Icon.jsx';
import { BrandMark } from '../components/BrandMark.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { COMMUNITY_SCREENS } from './navigation.js';
import { PAGE_VERSION } from '../data/config.js';

const MAIN_NAV = [
  { screen: 'home', label: 'Home', icon: 'home' },
  { screen: 'library', label: 'My library', icon: 'library', badge: 'library' },
  { screen: 'discover', label: 'Discover', icon: 'compass' },
  { screen: 'wishlist', label: 'Wishlist', icon: 'heart', badge: 'wishlist' },
  { screen: 'downloads', label: 'Downloads', icon: 'download', badge: 'downloads' },
  { screen: 'history', label: 'Activity', icon: 'clock' },
  { screen: 'news', label: 'What’s new', icon: 'compass' },
  { screen: 'charts', label: 'Charts', icon: 'star' },
  { screen: 'collectibles', label: 'Collectibles', icon: 'star' },
  { screen: 'forums', label: 'Community', icon: 'people' },
];

function badgeFor(kind, app) {
  if (kind === 'library') return <b>{app.libraryCount}</b>;
  if (kind === 'wishlist') return <b>{app.wishlistCount > 0 ? app.wishlistCount : ''}</b>;
  if (kind === 'downloads' && app.downloadCount > 0) return <b>{app.downloadCount}</b>;
  return null;
}

const sidebarPicks = (view) => ({
  screen: view.screen,
  selected: view.selected,
  collection: view.collection,
  native: view.native,
  offline: view.settings.offline,
  collections: view.prefs.collections,
  libraryCount: view.state.entries.length,
  wishlistCount: view.games.filter((game) => view.gamePrefs(game.id).wishlist).length,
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
  const isActive = (screen) => current === screen || (screen === 'forums' && COMMUNITY_SCREENS.includes(current));
  const edition = updateStatus?.channel === 'testers' ? 'Dorvo Testers' : 'Dorvo';
  const version = updateStatus?.currentVersion || PAGE_VERSION;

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
        {MAIN_NAV.map((item) => {
          const active = isActive(item.screen);
          return (
            <NavItem key={item.screen} active={active} gameOpen={Boolean(selected)} onClick={() => nav(item.screen)}>
              <Icon name={item.icon} />
              <span>{item.label}</span>
              {item.badge ? badgeFor(item.badge, app) : null}
            </NavItem>
          );
        })}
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
        <NavItem active={current === 'favorites'} gameOpen={Boolean(selected)} onClick={() => nav('favorites')}>
          <Icon name="star" />
          <span>Favourites</span>
        </NavItem>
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
        <NavItem active={current === 'settings'} gameOpen={Boolean(selected)} onClick={() => nav('settings')}>
          <Icon name="settings" />
          <span>Settings &amp; storage</span>
        </NavItem>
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
