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

/** Thrown for steps the state held cannot take: the page then reads the whole state again. */
export const UNAPPLIABLE = 'The state changes do not fit the state held.';

const isSelector = (step) => step !== null && typeof step === 'object' && !Array.isArray(step);
const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);

// The index of the list item a step {FIELD: KEY} names, -1 when there is none.
function indexOf(list, step) {
  const fields = Object.keys(step);
  if (fields.length !== 1) throw UNAPPLIABLE;
  const [field] = fields;
  const key = step[field];
  return list.findIndex((item) => isRecord(item) && item[field] === key);
}

// `object` with its member `key` set; a new member goes where the core's maps keep it, in key order.
function withMember(object, key, value) {
  if (Object.hasOwn(object, key)) return { ...object, [key]: value };
  const out = {};
  let placed = false;
  for (const [name, member] of Object.entries(object)) {
    if (!placed && name > key) {
      out[key] = value;
      placed = true;
    }
    out[name] = member;
  }
  if (!placed) out[key] = value;
  return out;
}

function withOrder(list, field, keys) {
  if (!Array.isArray(list) || !Array.isArray(keys) || keys.length !== list.length) throw UNAPPLIABLE;
  const byKey = new Map(list.map((item) => [isRecord(item) ? item[field] : undefined, item]));
  return keys.map((key) => {
    if (!byKey.has(key)) throw UNAPPLIABLE;
    return byKey.get(key);
  });
}

// `node` with one step applied at `path[depth]` and below: a copy along the path, every other part
// the very object it was, so what renders from an unchanged part sees the same value.
function applyAt(node, path, depth, step) {
  const [kind] = step;
  const at = path[depth];
  const last = depth === path.length - 1;
  if (isSelector(at)) {
    if (!Array.isArray(node)) throw UNAPPLIABLE;
    const index = indexOf(node, at);
    const out = node.slice();
    if (!last) {
      if (index < 0) throw UNAPPLIABLE;
      out[index] = applyAt(node[index], path, depth + 1, step);
    } else if (kind === 'set') {
      if (index < 0) out.push(step[2]);
      else out[index] = step[2];
    } else if (kind === 'drop' && index >= 0) {
      out.splice(index, 1);
    } else {
      throw UNAPPLIABLE;
    }
    return out;
  }
  if (!isRecord(node) || typeof at !== 'string') throw UNAPPLIABLE;
  if (!last) {
    if (!Object.hasOwn(node, at)) throw UNAPPLIABLE;
    return { ...node, [at]: applyAt(node[at], path, depth + 1, step) };
  }
  if (kind === 'set') return withMember(node, at, step[2]);
  if (kind === 'order') return { ...node, [at]: withOrder(node[at], step[2], step[3]) };
  if (kind === 'drop' && Object.hasOwn(node, at)) {
    const { [at]: _gone, ...rest } = node;
    return rest;
  }
  throw UNAPPLIABLE;
}

/**
 * The state held with the core's steps applied in order (see the core's state_changes.hpp):
 * ["set", PATH, VALUE], ["drop", PATH], ["order", PATH, FIELD, KEYS]; a PATH names an object's
 * member by its key and a list's item by {FIELD: KEY}. Throws UNAPPLIABLE for a step that names
 * what the state does not hold.
 */
export function applyStateChanges(state, steps) {
  if (!Array.isArray(steps)) throw UNAPPLIABLE;
  let next = state;
  for (const step of steps) {
    if (!Array.isArray(step) || !Array.isArray(step[1]) || step[1].length === 0) throw UNAPPLIABLE;
    next = applyAt(next, step[1], 0, step);
  }
  return next;
}

// The item of a list that an item of the next list stands for: the one with its game id or id.
function itemKey(item) {
  if (item === null || typeof item !== 'object') return undefined;
  if (typeof item.gameId === 'string') return `g:${item.gameId}`;
  if (typeof item.id === 'string') return `i:${item.id}`;
  return undefined;
}

// A poll keeps most of what the page holds, so the common outcome is "all the same": each
// comparison first looks for that without making anything, and builds the new list or record
// only from the first part that differs.
function keepUnchangedList(previous, next) {
  if (previous.length === next.length && next.every((item, index) => keepUnchanged(previous[index], item) === previous[index])) {
    return previous;
  }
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
  let out = keys.length === previousKeys.length ? null : {};
  keys.forEach((key, index) => {
    const had = Object.hasOwn(previous, key);
    const kept = had ? keepUnchanged(previous[key], next[key]) : next[key];
    if (!out && (!had || kept !== previous[key] || previousKeys[index] !== key)) {
      // The parts before this one were the record's own.
      out = {};
      for (let i = 0; i < index; i += 1) out[keys[i]] = previous[keys[i]];
    }
    if (out) out[key] = kept;
  });
  return out ?? previous;
}

const FINISHED = new Set(['complete', 'cancelled', 'failed']);
export const isActiveJob = (job) => !FINISHED.has(job?.status);
