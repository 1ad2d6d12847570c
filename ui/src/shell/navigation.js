// The first view (read once from the page address) and how the view moves from one screen, game
// or search to the next. Which screens there are, and what each takes, is the screen table's.
import { CATALOGUE_IDS } from '../data/catalogue.js';
import { parseChartSelection } from '../community/charts/chartSelection.js';
import { HANDLE_FIELDS, SCREEN_TABLE, screenEntry } from '../screens/screenTable.js';

/** The screens the page address may open. */
export const SCREENS = SCREEN_TABLE.filter((row) => row.fromAddress).map((row) => row.name);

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

// The fields of the view that the plain setters may change.
const VIEW_KEYS = new Set([
  'screen', 'selected', 'panel', 'query', 'filter', 'selectionMode', 'selectedIds', 'collection', ...HANDLE_FIELDS,
]);

/** The view state of `App` from a start record (`INITIAL_VIEW` overlaid by `App`'s `initialView`). */
export function viewFromStart(start) {
  return {
    screen: screenEntry(start.screen || 'home').name,
    selected: start.game || '',
    panel: start.panel || 'overview',
    query: start.query || '',
    filter: start.filter || 'all',
    selectionMode: Boolean(start.selecting),
    selectedIds: start.selectedIds || [],
    collection: start.collection || '',
    ...Object.fromEntries(HANDLE_FIELDS.map((field) => [field, start[field] || ''])),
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
      const key = screenEntry(action.screen).handle;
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
        screen: screenEntry(view.screen).searchOpensDiscover ? 'discover' : view.screen,
      };
    case 'changed': {
      if (!VIEW_KEYS.has(action.key)) throw new Error(`Unknown view field: ${action.key}`);
      const current = view[action.key];
      const next = typeof action.value === 'function' ? action.value(current) : action.value;
      if (action.key === 'screen') screenEntry(next);
      return Object.is(next, current) ? view : { ...view, [action.key]: next };
    }
    default:
      throw new Error(`Unknown view action: ${action.type}`);
  }
}
