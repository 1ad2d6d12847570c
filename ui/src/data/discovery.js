// Ranking of unseen catalogue projects for the discovery queue, the same rule as the core's.
import { MANAGED_GAME_IDS } from './catalogue.js';
import { gamePreferences } from './games.js';

export const DISCOVERY_DEFAULTS = {
  includeDevelopment: true,
  managedOnly: false,
  platform: '',
  excludedGenres: [],
  queue: [],
  cursor: 0,
  visited: [],
  batch: 0,
  startedAt: 0,
};

export function fnv1a32(text) {
  let hash = 2166136261;
  for (const byte of new TextEncoder().encode(String(text))) {
    hash ^= byte;
    hash = Math.imul(hash, 16777619) >>> 0;
  }
  return hash >>> 0;
}

export function discoveryOf(state) {
  return { ...DISCOVERY_DEFAULTS, ...(state?.preferences?.discovery || {}) };
}

/** The genres and original systems of the games the user has shown interest in. */
export function interestsOf(games, state) {
  const activity = state?.preferences?.activity || {};
  const interests = games.filter((game) => {
    const p = gamePreferences(state, game.id);
    return p.favorite || p.wishlist || p.followed || (activity[game.id]?.launches || 0) >= 1;
  });
  return {
    genres: new Set(interests.map((game) => game.genre).filter(Boolean)),
    originals: new Set(interests.map((game) => game.original)),
  };
}

/** Why the queue picked a project, first match wins. */
export function discoveryReason(game, interests) {
  if (game.genre && interests.genres.has(game.genre)) return `Matches your interest in ${game.genre}.`;
  if (interests.originals.has(game.original)) return `Another project from a system you enjoy: ${game.original}.`;
  if (MANAGED_GAME_IDS.includes(game.id)) return 'A reviewed engine package is available for managed installation.';
  if (game.status === 'available') return 'A released project you have not explored in a queue yet.';
  return 'A project in development to keep on your radar.';
}

export function rankDiscoveryCandidates(games, state, seed = 'preview') {
  const discovery = discoveryOf(state);
  const entries = new Set((state?.entries || []).map((entry) => entry.gameId));
  const visited = new Set(discovery.visited);
  const excluded = new Set(discovery.excludedGenres);
  const { genres, originals } = interestsOf(games, state);
  const candidates = games.filter((game) => {
    const p = gamePreferences(state, game.id);
    if (game.custom || p.hidden || p.ignored || p.wishlist) return false;
    if (entries.has(game.id) || visited.has(game.id)) return false;
    if (!discovery.includeDevelopment && game.status !== 'available') return false;
    if (discovery.managedOnly && !MANAGED_GAME_IDS.includes(game.id)) return false;
    if (discovery.platform && game.original !== discovery.platform) return false;
    if (excluded.has(game.genre)) return false;
    return true;
  });
  const score = (game) =>
    (game.status === 'available' ? 20 : 0) +
    (MANAGED_GAME_IDS.includes(game.id) ? 20 : 0) +
    (game.genre && genres.has(game.genre) ? 12 : 0) +
    (originals.has(game.original) ? 6 : 0);
  return candidates
    .map((game) => ({ game, score: score(game), hash: fnv1a32(`${seed}:${game.id}`) }))
    .sort((a, b) => b.score - a.score || a.hash - b.hash || (a.game.id < b.game.id ? -1 : a.game.id > b.game.id ? 1 : 0))
    .map((item) => item.game);
}
