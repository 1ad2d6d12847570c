// The page-side copy of the core's state document before the first reply.
import { DISCOVERY_DEFAULTS } from '../data/discovery.js';

export const DEFAULT_SETTINGS = {
  homeShelves: ['recent', 'pinned', 'featured'],
  offline: true,
  view: 'grid',
  sort: 'title',
  density: 'comfortable',
  pauseDownloadsWhilePlaying: true,
  checkUpdatesOnStart: false,
  downloadLimitKib: 0,
  downloadSchedule: false,
  downloadStart: 0,
  downloadEnd: 360,
};

export function createEmptyNotifications() {
  return {
    version: 1,
    initialized: false,
    seen: [],
    items: [],
    enabled: { downloads: true, updates: true, achievements: true },
  };
}

export function createEmptyState() {
  return {
    notifications: createEmptyNotifications(),
    notificationWarning: null,
    automaticProgress: { unlocked: {}, sources: {}, status: {}, scanning: false, cloudMessage: '' },
    entries: [],
    preferences: {
      version: 1,
      games: {},
      collections: [],
      activity: {},
      settings: { ...DEFAULT_SETTINGS, homeShelves: [...DEFAULT_SETTINGS.homeShelves] },
      wishlistOrder: [],
      discovery: { ...DISCOVERY_DEFAULTS, excludedGenres: [], queue: [], visited: [] },
    },
    running: [],
    downloads: [],
    releases: {},
    warning: '',
    storage: '',
    preparations: [],
  };
}

/**
 * A snapshot reply replaces the record, except that a reply without releases keeps the old map.
 * Every part of the reply equal to the part it replaces stays the old object, so what renders
 * from an unchanged part (a game's entry, its preferences) sees the same value as before.
 */
export function applySnapshot(previous, reply) {
  const next = { ...reply };
  if (reply == null || reply.releases == null) next.releases = previous.releases;
  return keepUnchanged(previous, next);
}

// The item of a list that an item of the next list stands for: the one with its game id or id.
function itemKey(item) {
  if (item === null || typeof item !== 'object') return undefined;
  if (typeof item.gameId === 'string') return `g:${item.gameId}`;
  if (typeof item.id === 'string') return `i:${item.id}`;
  return undefined;
}

function keepUnchangedList(previous, next) {
  const byKey = new Map();
  for (const item of previous) {
    const key = itemKey(item);
    if (key !== undefined && !byKey.has(key)) byKey.set(key, item);
  }
  let same = previous.length === next.length;
  const out = next.map((item, index) => {
    const key = itemKey(item);
    const kept = keepUnchanged(key !== undefined && byKey.has(key) ? byKey.get(key) : previous[index], item);
    if (kept !== previous[index]) same = false;
    return kept;
  });
  return same ? previous : out;
}

/** `next` with each part deeply equal to its counterpart in `previous` replaced by that part. */
export function keepUnchanged(previous, next) {
  if (Object.is(previous, next)) return previous;
  if (previous === null || next === null || typeof previous !== 'object' || typeof next !== 'object') return next;
  if (Array.isArray(previous) !== Array.isArray(next)) return next;
  if (Array.isArray(next)) return keepUnchangedList(previous, next);
  const keys = Object.keys(next);
  const previousKeys = Object.keys(previous);
  // The same keys in another order count as a change: the record keeps the core's order.
  let same = keys.length === previousKeys.length;
  const out = {};
  keys.forEach((key, index) => {
    const had = Object.hasOwn(previous, key);
    const kept = had ? keepUnchanged(previous[key], next[key]) : next[key];
    if (!had || kept !== previous[key] || previousKeys[index] !== key) same = false;
    out[key] = kept;
  });
  return same ? previous : out;
}

const FINISHED = new Set(['complete', 'cancelled', 'failed']);
export const isActiveJob = (job) => !FINISHED.has(job?.status);
