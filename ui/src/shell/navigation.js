// The screens the frame knows and the first view, read once from the page address.
import { CATALOGUE_IDS } from '../data/catalogue.js';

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
    chartSelection: readChartSelection(params),
  };
}

// The charts screen owns the meaning of its parameters; the frame only hands them over.
function readChartSelection(params) {
  return { kind: params.get('chart') || '', period: params.get('period') || '', snapshot: params.get('snapshot') || '' };
}

export const INITIAL_VIEW = readInitialView(typeof window === 'undefined' ? '' : window.location.search);
