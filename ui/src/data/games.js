// The page's game list and the shelf views derived from the state record.
import { remembered } from './remembered.js';
import { MANAGED_GAME_IDS, supportFor } from './catalogue.js';

const PREFERENCE_DEFAULTS = {
  favorite: false,
  wishlist: false,
  wishlistAddedAt: 0,
  hidden: false,
  ignored: false,
  followed: false,
  collections: [],
  notes: '',
  backlog: '',
  pinned: false,
  cover: null,
  tags: [],
  achievements: {},
  seenRelease: '',
};

// The record made for each stored one, and for each game without one in a games map: the shelves,
// their filters and sorts and every card ask for a game's record many times per state, and a
// state read keeps the stored records it did not change, so the same record comes back.
const madeForStored = new WeakMap();
const madeWithoutStored = new WeakMap();

function madeRecord(stored) {
  const result = { ...PREFERENCE_DEFAULTS, collections: [], tags: [], achievements: {} };
  if (stored && typeof stored === 'object') {
    for (const [key, value] of Object.entries(stored)) {
      if (value !== undefined) result[key] = value;
    }
  }
  return result;
}

/** A game's preferences with the defaults filled in; the same object for the same stored record. */
export function gamePreferences(state, gameId) {
  const games = state?.preferences?.games;
  const stored = games?.[gameId];
  if (stored && typeof stored === 'object') {
    if (!madeForStored.has(stored)) madeForStored.set(stored, madeRecord(stored));
    return madeForStored.get(stored);
  }
  if (!games || typeof games !== 'object') return madeRecord(null);
  if (!madeWithoutStored.has(games)) madeWithoutStored.set(games, new Map());
  const made = madeWithoutStored.get(games);
  if (!made.has(gameId)) made.set(gameId, madeRecord(null));
  return made.get(gameId);
}

const activityOf = (state, gameId) => state?.preferences?.activity?.[gameId] || {};
const entriesById = new WeakMap();
function entryOf(state, gameId) {
  const entries = state?.entries;
  if (!Array.isArray(entries)) return undefined;
  if (!entriesById.has(entries)) {
    const byId = new Map();
    for (const entry of entries) if (!byId.has(entry.gameId)) byId.set(entry.gameId, entry);
    entriesById.set(entries, byId);
  }
  return entriesById.get(entries).get(gameId);
}

export function withLocalGames(catalogue, state) {
  const known = new Set(catalogue.map((game) => game.id));
  const own = (state?.entries || [])
    .filter((entry) => !known.has(entry.gameId))
    .map((entry) => ({
      id: entry.gameId,
      title: entry.title,
      kind: 'Your game',
      original: 'Windows PC',
      status: 'available',
      description: 'A game you added to this computer.',
      requirements: 'Follow the game developer’s setup instructions.',
      custom: true,
    }));
  return [...catalogue, ...own];
}

export function emptyCollectionRules() {
  return { installed: false, favorite: false, unplayed: false, platform: '', kind: '', backlog: '', tag: '' };
}

export function matchesCollectionRules(game, state, rules) {
  const r = rules || {};
  const prefs = gamePreferences(state, game.id);
  if (r.installed && !entryOf(state, game.id)) return false;
  if (r.favorite && !prefs.favorite) return false;
  if (r.unplayed && (activityOf(state, game.id).launches || 0) > 0) return false;
  if (r.platform && r.platform !== game.original) return false;
  if (r.kind && r.kind !== game.kind) return false;
  if (r.backlog && r.backlog !== prefs.backlog) return false;
  if (r.tag) {
    const wanted = r.tag.toLowerCase();
    if (!(prefs.tags || []).some((tag) => String(tag).toLowerCase() === wanted)) return false;
  }
  return true;
}

function inCollection(game, state, collectionId) {
  const collection = (state?.preferences?.collections || []).find((c) => c.id === collectionId);
  if (collection && collection.rules) return matchesCollectionRules(game, state, collection.rules);
  return gamePreferences(state, game.id).collections.includes(collectionId);
}

function passesScreen(game, state, prefs, screen, query) {
  if (prefs.hidden && screen !== 'hidden') return false;
  if (screen === 'hidden' && !prefs.hidden) return false;
  if (screen === 'discover' && prefs.ignored && query === '') return false;
  if (screen === 'library' && !entryOf(state, game.id)) return false;
  if (screen === 'wishlist' && !prefs.wishlist) return false;
  if (screen === 'favorites' && !prefs.favorite) return false;
  return true;
}

function passesFilter(game, state, filter) {
  switch (filter) {
    case 'installed':
      return Boolean(entryOf(state, game.id));
    case 'managed':
      return MANAGED_GAME_IDS.includes(game.id);
    case 'unplayed':
      return !((activityOf(state, game.id).launches || 0) > 0);
    case 'released':
      return game.status === 'available';
    default:
      return true;
  }
}

function searchText(game, prefs) {
  return [game.title, game.original, game.kind, game.genre, game.developer, ...(prefs.tags || [])]
    .map((part) => part ?? '')
    .join(' ')
    .toLowerCase();
}

const byTitle = (a, b) => String(a.title).localeCompare(String(b.title));

// The lists of the screens and shelves shown at once and of the last searches, each made again
// only when its rows, the preferences or the entries moved (see remembered.js).
const lists = new Map();
const KEPT_LISTS = 16;

/**
 * The rows a screen lists, in its order: its screen, query, filter, collection and sort (the
 * stored sort unless given). It reads only the state's preferences and entries, and gives the
 * same array while they and the rows stay the same: callers take it as it is, never sorting it
 * in place.
 */
export function filterGames(rows, state, options = {}) {
  const { screen = 'discover', query = '', filter = 'all', collection = '', sort } = options;
  const key = JSON.stringify([screen, String(query), filter, collection, sort ?? null]);
  let list = lists.get(key);
  if (list) {
    lists.delete(key);
  } else {
    list = remembered(listGames, (r, s) => [r, s?.preferences, s?.entries]);
    if (lists.size >= KEPT_LISTS) lists.delete(lists.keys().next().value);
  }
  lists.set(key, list);
  return list(rows, state, options);
}

function listGames(rows, state, options) {
  const {
    screen = 'discover',
    query = '',
    filter = 'all',
    collection = '',
    sort = state?.preferences?.settings?.sort,
  } = options;
  const trimmed = String(query).trim();
  const needle = trimmed.toLowerCase();
  const kept = rows.filter((game) => {
    const prefs = gamePreferences(state, game.id);
    if (!passesScreen(game, state, prefs, screen, trimmed)) return false;
    if (collection && !inCollection(game, state, collection)) return false;
    if (!passesFilter(game, state, filter)) return false;
    if (needle && !searchText(game, prefs).includes(needle)) return false;
    return true;
  });
  const activity = (game) => activityOf(state, game.id);
  const compare = {
    recent: (a, b) => (activity(b).lastPlayed || 0) - (activity(a).lastPlayed || 0),
    playtime: (a, b) => (activity(b).totalSeconds || 0) - (activity(a).totalSeconds || 0),
    added: (a, b) => (entryOf(state, b.id)?.addedAt || 0) - (entryOf(state, a.id)?.addedAt || 0),
  }[sort] || ((a, b) => Number(gamePreferences(state, b.id).pinned) - Number(gamePreferences(state, a.id).pinned));
  return kept.sort((a, b) => compare(a, b) || byTitle(a, b));
}

export function primaryGameAction(gameId, entry) {
  const support = supportFor(gameId);
  if (entry?.managed && support.mode === 'setup') return { label: 'Open setup', icon: 'settings', action: 'launch' };
  if (entry?.managed && support.recipe?.setup && !entry.dataPrepared) {
    return { label: 'Prepare', icon: 'folder', action: 'details' };
  }
  return { label: 'Play', icon: 'play', action: 'launch' };
}
