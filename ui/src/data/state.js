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

/** A snapshot reply replaces the record, except that a reply without releases keeps the old map. */
export function applySnapshot(previous, reply) {
  const next = { ...reply };
  if (reply == null || reply.releases == null) next.releases = previous.releases;
  return next;
}

const FINISHED = new Set(['complete', 'cancelled', 'failed']);
export const isActiveJob = (job) => !FINISHED.has(job?.status);
