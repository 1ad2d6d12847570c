// The browser preview keeps the preferences record and the notification history in local
// storage and carries out the library edits itself, by the same rules as the core commands.
import { gamePreferences } from '../data/games.js';
import { parseTagList } from '../data/tags.js';
import { discoveryOf, rankDiscoveryCandidates } from '../data/discovery.js';
import { DEFAULT_SETTINGS } from '../data/state.js';

export const PREVIEW_KEY = 'lanternoak-preview-v2';
export const PREVIEW_NOTIFICATIONS_KEY = 'lanternoak-preview-notifications-v1';

const CATEGORIES = new Set(['downloads', 'updates', 'achievements']);
const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

function readJson(storage, key) {
  try {
    const text = storage?.getItem(key);
    return text == null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

function writeJson(storage, key, value) {
  try {
    storage?.setItem(key, JSON.stringify(value));
  } catch {
    // A full or refused storage only loses the preview's persistence, never the edit itself.
  }
}

function validNotice(item) {
  return (
    isObject(item) &&
    CATEGORIES.has(item.category) &&
    typeof item.id === 'string' &&
    Number.isFinite(item.createdAt) &&
    Number.isFinite(item.readAt) &&
    typeof item.title === 'string' &&
    typeof item.message === 'string'
  );
}

/** Lays the stored preview records over the empty state record. */
export function loadPreviewState(state, storage) {
  let next = state;
  const prefs = readJson(storage, PREVIEW_KEY);
  if (isObject(prefs) && prefs.version === 1) {
    const settings = { ...DEFAULT_SETTINGS, ...(isObject(prefs.settings) ? prefs.settings : {}) };
    next = { ...next, preferences: { ...next.preferences, ...prefs, settings } };
  }
  const history = readJson(storage, PREVIEW_NOTIFICATIONS_KEY);
  if (
    isObject(history) &&
    history.version === 1 &&
    Array.isArray(history.items) &&
    history.items.length <= 200 &&
    history.items.every(validNotice)
  ) {
    const current = next.notifications;
    const enabled = { ...current.enabled, ...(isObject(history.enabled) ? history.enabled : {}) };
    next = { ...next, notifications: { ...current, ...history, enabled } };
  }
  return next;
}

/** The wishlisted games ordered by their place in wishlistOrder, unplaced ones last, ties by id. */
export function effectiveWishlistOrder(preferences) {
  const order = preferences.wishlistOrder || [];
  const rank = (id) => {
    const index = order.indexOf(id);
    return index < 0 ? Number.MAX_SAFE_INTEGER : index;
  };
  return Object.entries(preferences.games || {})
    .filter(([, record]) => record && record.wishlist)
    .map(([id]) => id)
    .sort((a, b) => rank(a) - rank(b) || (a < b ? -1 : a > b ? 1 : 0));
}

/** The record `updatePreference` sends: the current record overlaid by the patch. */
export function mergeGamePreferences(state, gameId, patch, now = Date.now()) {
  const current = gamePreferences(state, gameId);
  const merged = { ...current, ...patch };
  if (patch.wishlist === true && !current.wishlist) merged.wishlistAddedAt = now;
  return merged;
}

export function previewSetGamePreferences(preferences, gameId, record) {
  const before = effectiveWishlistOrder(preferences);
  const formerIndex = before.indexOf(gameId);
  const order = before.filter((id) => id !== gameId);
  if (record.wishlist) {
    if (formerIndex >= 0) order.splice(formerIndex, 0, gameId);
    else order.push(gameId);
  }
  return { ...preferences, games: { ...preferences.games, [gameId]: record }, wishlistOrder: order };
}

export function previewSaveSettings(preferences, patch) {
  return { ...preferences, settings: { ...preferences.settings, ...patch } };
}

export function previewDeleteCollection(preferences, collectionId) {
  const shelves = preferences.settings?.homeShelves || DEFAULT_SETTINGS.homeShelves;
  const games = {};
  for (const [id, record] of Object.entries(preferences.games || {})) {
    games[id] = { ...record, collections: (record.collections || []).filter((c) => c !== collectionId) };
  }
  return {
    ...preferences,
    settings: { ...preferences.settings, homeShelves: shelves.filter((s) => s !== collectionId) },
    collections: (preferences.collections || []).filter((c) => c.id !== collectionId),
    games,
  };
}

export function previewSaveCollection(preferences, { id, name, color, rules }, now = Date.now()) {
  const record = { id: id || `collection-${now}`, name: String(name).trim(), color, rules: rules || null };
  const list = [...(preferences.collections || [])];
  const index = list.findIndex((c) => c.id === record.id);
  if (index >= 0) list[index] = record;
  else list.push(record);
  return { preferences: { ...preferences, collections: list }, collection: record };
}

/** Returns the new preferences and the reply count, or null when a tag edit changes nothing. */
export function previewBulkEdit(state, ids, action, value) {
  const preferences = state.preferences;
  const tag = String(value ?? '').trim();
  if (action === 'tag') {
    if (!tag || tag.length > 24) return null;
    if (ids.some((id) => parseTagList([...gamePreferences(state, id).tags, tag].join(',')).length > 12)) return null;
  }
  const games = { ...preferences.games };
  for (const id of ids) {
    const record = { ...gamePreferences(state, id) };
    if (action === 'favorite') record.favorite = value === 'true';
    else if (action === 'wishlist') record.wishlist = value === 'true';
    else if (action === 'collection') {
      if (!record.collections.includes(value)) record.collections = [...record.collections, value];
    } else if (action === 'tag') record.tags = parseTagList([...record.tags, tag].join(','));
    else if (action === 'backlog') record.backlog = value;
    games[id] = record;
  }
  return { preferences: { ...preferences, games }, count: ids.length };
}

/** What the core answers a move of a game that is not on the wishlist, or to a rank outside it. */
export const WISHLIST_RANK_REFUSAL = 'Choose a wishlisted game and a rank within your wishlist.';

/** The preferences with the wishlisted game moved to the 1-based rank, or null when the core would refuse the move. */
export function previewRankWishlist(preferences, gameId, rank) {
  const order = effectiveWishlistOrder(preferences);
  const index = order.indexOf(gameId);
  if (index < 0 || !Number.isInteger(rank) || rank < 1 || rank > order.length) return null;
  order.splice(index, 1);
  order.splice(rank - 1, 0, gameId);
  return { ...preferences, wishlistOrder: order };
}

export function previewRestoreWishlist(state, gameId, wishlistAddedAt, rank) {
  const preferences = state.preferences;
  const record = { ...gamePreferences(state, gameId), wishlist: true, wishlistAddedAt };
  const order = effectiveWishlistOrder(preferences).filter((id) => id !== gameId);
  if (Number.isInteger(rank) && rank >= 1 && rank <= order.length + 1) order.splice(rank - 1, 0, gameId);
  else order.push(gameId);
  return { ...preferences, games: { ...preferences.games, [gameId]: record }, wishlistOrder: order };
}

export function previewSaveDiscovery(preferences, { includeDevelopment, managedOnly, platform, excludedGenres }) {
  const discovery = { ...discoveryOf({ preferences }), includeDevelopment, managedOnly, platform, excludedGenres };
  return { ...preferences, discovery };
}

const localDate = (now) => {
  const d = new Date(now);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
};

/** Applies one queue step; returns {preferences} or {refusal}. */
export function previewDiscoveryAction(games, state, action, now = Date.now()) {
  const d = discoveryOf(state);
  let next;
  if (action === 'start') {
    if (d.queue.length > 0 && d.cursor < d.queue.length) return { refusal: 'Finish your current queue before starting another.' };
    const ranked = rankDiscoveryCandidates(games, state, `${localDate(now)}:${d.batch + 1}`);
    if (ranked.length === 0) return { refusal: 'No unseen projects match your preferences.' };
    next = { ...d, queue: ranked.slice(0, 12).map((g) => g.id), cursor: 0, batch: d.batch + 1, startedAt: now };
  } else if (action === 'next') {
    const id = d.queue[d.cursor];
    if (id === undefined) return { refusal: 'This discovery queue is complete.' };
    next = { ...d, visited: d.visited.includes(id) ? d.visited : [...d.visited, id], cursor: d.cursor + 1 };
  } else if (action === 'back') {
    if (d.cursor === 0) return { refusal: 'You are at the beginning of this queue.' };
    next = { ...d, cursor: d.cursor - 1 };
  } else if (action === 'clear-history') {
    next = { ...d, queue: [], visited: [], cursor: 0 };
  } else {
    return { refusal: 'Unknown discovery action.' };
  }
  return { preferences: { ...state.preferences, discovery: next } };
}

export function previewNotificationAction(history, { action, id, category, enabled }, now = Date.now()) {
  const copy = { ...history, enabled: { ...history.enabled }, items: [...(history.items || [])] };
  if (action === 'category') copy.enabled[category] = Boolean(enabled);
  else if (action === 'read-all') copy.items = copy.items.map((n) => (n.readAt ? n : { ...n, readAt: now }));
  else if (action === 'read') copy.items = copy.items.map((n) => (n.id === id ? { ...n, readAt: now } : n));
  else if (action === 'unread') copy.items = copy.items.map((n) => (n.id === id ? { ...n, readAt: 0 } : n));
  else if (action === 'dismiss') copy.items = copy.items.filter((n) => n.id !== id);
  return copy;
}

export { readJson, writeJson };
