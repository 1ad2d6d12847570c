// The screens the frame knows, the first view (read once from the page address) and how the
// view moves from one screen, game or search to the next.
import { CATALOGUE_IDS } from '../data/catalogue.js';
import { parseChartSelection } from '../community/charts/chartSelection.js';

export const SCREENS = [
  'home', 'library', 'discover', 'wishlist', 'ignored', 'queue', 'notifications', 'favorites',
  'hidden', 'downloads', 'history', 'settings', 'news', 'collectibles', 'people', 'forums',
  'friends', 'messages', 'creators', 'curators', 'charts',
];

export const COMMUNITY_SCREENS = ['people', 'forums', 'friends', 'messages', 'creators', 'curators'];

/** Screens on which typing a search moves to Discover. */
export const SEARCH_LEAVES = new Set([
  'charts', 'home', 'settings', 'downloads', 'history', 'news', 'collectibles', 'people', 'forums',
  'queue', 'notifications',
]);

export function readInitialView(search) {
  const params = new URLSearchParams(search || '');
  const screen = params.get('screen');
  const game = params.get('game');
  return {
    screen: SCREENS.includes(screen) ? screen : 'home',
    game: game && CATALOGUE_IDS.has(game) ? game : '',
    forumProject: params.get('project') || '',
    friendHandle: params.get('profile') || '',
    messageHandle: params.get('profile') || '',
    collectibleTab: params.get('collectionTab') || 'achievements',
    chartSelection: parseChartSelection(params),
  };
}

export const INITIAL_VIEW = readInitialView(typeof window === 'undefined' ? '' : window.location.search);

// The handle that a community screen takes from the navigation.
const HANDLE_OF = { forums: 'forumProject', friends: 'friendHandle', messages: 'messageHandle' };

// The fields of the view that the plain setters may change.
const VIEW_KEYS = new Set([
  'screen', 'selected', 'panel', 'query', 'filter', 'selectionMode', 'selectedIds', 'collection',
  'forumProject', 'friendHandle', 'messageHandle',
]);

/** The view state of `App` from a start record (`INITIAL_VIEW` overlaid by `App`'s `initialView`). */
export function viewFromStart(start) {
  return {
    screen: start.screen || 'home',
    selected: start.game || '',
    panel: start.panel || 'overview',
    query: start.query || '',
    filter: start.filter || 'all',
    selectionMode: Boolean(start.selecting),
    selectedIds: start.selectedIds || [],
    collection: start.collection || '',
    forumProject: start.forumProject || '',
    friendHandle: start.friendHandle || '',
    messageHandle: start.messageHandle || '',
    collectibleTab: start.collectibleTab || 'achievements',
  };
}

/**
 * The next view after an action:
 * - `navigated` {screen, collection, handle}: a new screen with its collection or handle; the game
 *   page closes, the search, filter and selection start afresh;
 * - `game-opened` {gameId, panel} and `game-closed`;
 * - `searched` {query}: the search text; the selection empties, the game page closes and the screens
 *   without a shelf give way to Discover;
 * - `changed` {key, value}: one field set as it is (a function gets the current value).
 */
export function viewReducer(view, action) {
  switch (action.type) {
    case 'navigated': {
      const key = HANDLE_OF[action.screen];
      return {
        ...view, screen: action.screen, collection: action.collection ?? '', selected: '', query: '', filter: 'all',
        selectionMode: false, selectedIds: [], ...(key ? { [key]: action.handle ?? '' } : {}),
      };
    }
    case 'game-opened':
      return { ...view, selected: action.gameId, panel: action.panel ?? 'overview' };
    case 'game-closed':
      return view.selected ? { ...view, selected: '' } : view;
    case 'searched':
      return {
        ...view, query: action.query, selectedIds: [], selected: '',
        screen: SEARCH_LEAVES.has(view.screen) ? 'discover' : view.screen,
      };
    case 'changed': {
      if (!VIEW_KEYS.has(action.key)) throw new Error(`Unknown view field: ${action.key}`);
      const current = view[action.key];
      const next = typeof action.value === 'function' ? action.value(current) : action.value;
      return Object.is(next, current) ? view : { ...view, [action.key]: next };
    }
    default:
      throw new Error(`Unknown view action: ${action.type}`);
  }
}
