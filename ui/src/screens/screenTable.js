// The page's screens, one row each: what draws the screen, where the sidebar and the community
// bar show it, what navigation hands it, what a search does on it and what a game page opened
// from it calls it. The frame, the navigation, the sidebar, the community bar and the game
// page's back link all read this table; a name it does not hold is a fault, never a fallback.
// The rows' order is the order of each sidebar group and of the community bar.
import { HomeScreen } from './HomeScreen.jsx';
import { ShelfScreen } from './ShelfScreen.jsx';
import { WishlistPage } from './wishlist/WishlistPage.jsx';
import { IgnoredProjectsPage } from './discovery/IgnoredProjectsPage.jsx';
import { DiscoveryQueuePage } from './discovery/DiscoveryQueuePage.jsx';
import { NotificationCentre } from './NotificationCentre.jsx';
import { ReleaseNotesFeed } from './ReleaseNotesFeed.jsx';
import { DownloadsScreen } from './DownloadsScreen.jsx';
import { HistoryScreen } from './HistoryScreen.jsx';
import { SettingsScreen } from './SettingsScreen.jsx';
import { CollectiblesScreen } from './CollectiblesScreen.jsx';

// The community pages' style sheets, loaded with the first page that names them.
const sheet = {
  profiles: () => import('../community/styles/profiles.css'),
  friends: () => import('../community/styles/friends.css'),
  forums: () => import('../community/styles/forums.css'),
  messages: () => import('../community/styles/messages.css'),
  charts: () => import('../community/styles/charts.css'),
  creators: () => import('../community/styles/creators.css'),
  curators: () => import('../community/styles/curators.css'),
};

// What a community page's links do, from the shell's actions.
const toForum = ({ nav }) => (project) => nav('forums', '', project);
const toFriend = ({ nav }) => (handle) => nav('friends', '', handle);
const toMessages = ({ nav }) => (handle) => nav('messages', '', handle);
const toPeople = ({ nav }) => () => nav('people');

/** The fields a row may have (ui/src/README.md tells what each means). */
export const SCREEN_FIELDS = [
  'name', 'component', 'community', 'props', 'sidebar', 'section', 'handle', 'back', 'searchOpensDiscover', 'fromAddress',
];
/** The sidebar's groups: its main list, the library shelves and the entry at its foot. */
export const SIDEBAR_GROUPS = ['main', 'shelves', 'bottom'];
/** The view fields a screen may take a handle in (see `handle`). */
export const HANDLE_FIELDS = ['forumProject', 'friendHandle', 'messageHandle'];

const ROWS = [
  { name: 'home', component: HomeScreen, sidebar: { group: 'main', label: 'Home', icon: 'home' }, searchOpensDiscover: true },
  { name: 'library', component: ShelfScreen, sidebar: { group: 'main', label: 'My library', icon: 'library', badge: 'library' },
    back: 'library' },
  { name: 'discover', component: ShelfScreen, sidebar: { group: 'main', label: 'Discover', icon: 'compass' } },
  { name: 'wishlist', component: WishlistPage, sidebar: { group: 'main', label: 'Wishlist', icon: 'heart', badge: 'wishlist' } },
  { name: 'downloads', component: DownloadsScreen,
    sidebar: { group: 'main', label: 'Downloads', icon: 'download', badge: 'downloads' }, searchOpensDiscover: true },
  { name: 'history', component: HistoryScreen, sidebar: { group: 'main', label: 'Activity', icon: 'clock' }, back: 'activity',
    searchOpensDiscover: true },
  { name: 'news', component: ReleaseNotesFeed, sidebar: { group: 'main', label: 'What’s new', icon: 'compass' },
    back: 'What’s new', searchOpensDiscover: true },
  {
    name: 'charts',
    community: { page: 'ChartsPage', loading: 'Opening community charts…', load: () => import('../community/charts.jsx'),
      sheets: [sheet.charts] },
    props: (place, actions) => ({
      selection: place.chartSelection, onSelectionChange: actions.setChartSelection, onBrowse: () => actions.nav('discover'),
      onOpenGame: actions.openGame, onOpenForum: toForum(actions),
    }),
    sidebar: { group: 'main', label: 'Charts', icon: 'star' },
    searchOpensDiscover: true,
  },
  { name: 'collectibles', component: CollectiblesScreen, sidebar: { group: 'main', label: 'Collectibles', icon: 'star' },
    searchOpensDiscover: true },
  {
    name: 'forums',
    community: { page: 'ForumsPage', loading: 'Opening community discussions…', load: () => import('../community/forums.jsx'),
      sheets: [sheet.profiles, sheet.forums] },
    props: (place) => ({ initialProject: place.forumProject }),
    sidebar: { group: 'main', label: 'Community', icon: 'people' },
    section: 'Discussions',
    handle: 'forumProject',
    searchOpensDiscover: true,
  },
  {
    name: 'people',
    community: { page: 'PeoplePage', loading: 'Opening community profiles…', load: () => import('../community/people.jsx'),
      sheets: [sheet.profiles] },
    props: (place, actions) => ({ onAddFriend: toFriend(actions), onMessage: toMessages(actions) }),
    section: 'People',
    searchOpensDiscover: true,
  },
  {
    name: 'friends',
    community: { page: 'FriendsPage', loading: 'Opening Friends…', load: () => import('../community/friends.jsx'),
      sheets: [sheet.profiles, sheet.friends] },
    props: (place, actions) => ({ initialHandle: place.friendHandle, onMessage: toMessages(actions), onOpenPeople: toPeople(actions) }),
    section: 'Friends',
    handle: 'friendHandle',
  },
  {
    name: 'messages',
    community: { page: 'MessagesPage', loading: 'Opening Messages…', load: () => import('../community/messages.jsx'),
      sheets: [sheet.profiles, sheet.messages, sheet.forums] },
    props: (place, actions) => ({ initialHandle: place.messageHandle, onOpenPeople: toPeople(actions) }),
    section: 'Messages',
    handle: 'messageHandle',
  },
  {
    name: 'creators',
    community: { page: 'CreatorsPage', loading: 'Opening Creator workspaces…', load: () => import('../community/creators.jsx'),
      sheets: [sheet.profiles, sheet.creators, sheet.forums] },
    props: (place, actions) => ({ onOpenPeople: toPeople(actions), onOpenGame: actions.openGame, onOpenForum: toForum(actions) }),
    section: 'Creators',
  },
  {
    name: 'curators',
    community: { page: 'CuratorsPage', loading: 'Opening Curators…', load: () => import('../community/curators.jsx'),
      sheets: [sheet.profiles, sheet.creators, sheet.curators, sheet.forums] },
    props: (place, actions) => ({
      onOpenPeople: toPeople(actions), onOpenCreators: () => actions.nav('creators'), onOpenGame: actions.openGame,
      onOpenForum: toForum(actions),
    }),
    section: 'Curators',
  },
  { name: 'favorites', component: ShelfScreen, sidebar: { group: 'shelves', label: 'Favourites', icon: 'star' }, back: 'favourites' },
  { name: 'settings', component: SettingsScreen, sidebar: { group: 'bottom', label: 'Settings & storage', icon: 'settings' },
    searchOpensDiscover: true },
  { name: 'ignored', component: IgnoredProjectsPage },
  { name: 'queue', component: DiscoveryQueuePage, searchOpensDiscover: true },
  { name: 'notifications', component: NotificationCentre, searchOpensDiscover: true },
  { name: 'hidden', component: ShelfScreen },
  // One of the user's collections, named by the view's `collection`: the address cannot name one.
  { name: 'collection', component: ShelfScreen, fromAddress: false },
];

/** A row as the readers see it, every optional field filled; a malformed row stops the page loading. */
function settled(row) {
  const fault = (text) => {
    throw new Error(`Screen ${row.name}: ${text}`);
  };
  if (typeof row.name !== 'string' || !row.name) fault('needs a name');
  const unknown = Object.keys(row).find((field) => !SCREEN_FIELDS.includes(field));
  if (unknown) fault(`unknown field ${unknown}`);
  if (!row.component === !row.community) fault('needs a component or a community page, not both');
  if (row.community && typeof row.props !== 'function') fault('a community page needs its props');
  if (row.community && !row.community.sheets.every((load) => typeof load === 'function')) fault('names an unknown style sheet');
  if (row.sidebar && !SIDEBAR_GROUPS.includes(row.sidebar.group)) fault(`unknown sidebar group ${row.sidebar.group}`);
  if (row.handle && !HANDLE_FIELDS.includes(row.handle)) fault(`unknown handle field ${row.handle}`);
  return Object.freeze({
    sidebar: null, section: '', handle: '', back: row.name, searchOpensDiscover: false, fromAddress: true, ...row,
  });
}

export const SCREEN_TABLE = Object.freeze(ROWS.map(settled));

const BY_NAME = new Map(SCREEN_TABLE.map((row) => [row.name, row]));
if (BY_NAME.size !== SCREEN_TABLE.length) throw new Error('A screen is named twice in the screen table.');

/** The row of the screen called `name`; throws for a name the table does not hold. */
export function screenEntry(name) {
  const row = BY_NAME.get(name);
  if (!row) throw new Error(`Unknown screen: ${name}`);
  return row;
}

/** The screens of the community bar, in its order. */
export const COMMUNITY_SECTIONS = SCREEN_TABLE.filter((row) => row.section);
const SECTION_NAMES = new Set(COMMUNITY_SECTIONS.map((row) => row.name));

/** The screen is one of the community bar's. */
export const isCommunitySection = (name) => SECTION_NAMES.has(name);

/** The rows of one sidebar group, in its order. */
export const sidebarRows = (group) => SCREEN_TABLE.filter((row) => row.sidebar?.group === group);

/** The words after "Back to" on a game page opened from `screen` or from a collection. */
export function backPlace(screen, collectionId, collections) {
  if (collectionId) return (collections || []).find((c) => c.id === collectionId)?.name || 'collection';
  return screenEntry(screen).back;
}
