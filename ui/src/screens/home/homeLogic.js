// The home shelves' catalogue and order, the play-next suggestion and the week of play time: pure
// functions of the page state record (and, for the week, of the time now).
import { remembered } from '../../data/remembered.js';
import { gamePreferences } from '../../data/games.js';
import { supportFor } from '../../data/catalogue.js';
import { DEFAULT_HOME_SHELVES } from '../screenLogic.js';

const FIXED_SHELVES = [
  ['recent', 'Continue playing', 'Recently played games from your local history.'],
  ['pinned', 'Pinned to home', 'The games you chose to keep in your front row.'],
  ['featured', 'Managed install picks', 'Reviewed engines that are easier to set up.'],
  ['play-next', 'Play next', 'A local suggestion from your installed backlog.'],
];

/** Every shelf the home screen can show: the fixed ones, then each collection in list order. */
export function homeShelfCatalogue(preferences) {
  return [
    ...FIXED_SHELVES.map(([id, name, description]) => ({ id, name, description })),
    ...(preferences?.collections || []).map((c) => ({
      id: c.id,
      name: c.name,
      description: c.rules ? 'Your live smart collection.' : 'Your hand-picked collection.',
    })),
  ];
}

export const chosenHomeShelves = (settings) => settings?.homeShelves || DEFAULT_HOME_SHELVES;

/** The dialog's rows: the chosen shelves in their order, then the others in catalogue order. */
export function homeShelfRows(catalogue, chosen) {
  const byId = new Map(catalogue.map((shelf) => [shelf.id, shelf]));
  const picked = chosen.filter((id) => byId.has(id)).map((id) => ({ ...byId.get(id), chosen: true }));
  const rest = catalogue.filter((shelf) => !chosen.includes(shelf.id)).map((shelf) => ({ ...shelf, chosen: false }));
  return [...picked, ...rest];
}

/** The list with `id` taken out and put back at position `to` (0-based). */
export function moveInList(list, id, to) {
  const rest = list.filter((item) => item !== id);
  const at = Math.max(0, Math.min(to, rest.length));
  return [...rest.slice(0, at), id, ...rest.slice(at)];
}

const LEFT_OUT_BACKLOG = new Set(['completed', 'on-hold']);

/**
 * Library games worth starting: pinned first, then the longest unplayed, then by title. Made
 * again only when the games, the entries, the preferences or which games run moved: the same
 * array otherwise, which callers take as it is, never sorting it in place.
 */
export const playNextCandidates = remembered(listCandidates, (games, state) => [
  games, state?.entries, state?.preferences, (state?.running || []).map((r) => r.gameId).join('\n'),
]);

function listCandidates(games, state) {
  const entries = new Map((state?.entries || []).map((entry) => [entry.gameId, entry]));
  const running = new Set((state?.running || []).map((r) => r.gameId));
  const activity = state?.preferences?.activity || {};
  const candidates = games.filter((game) => {
    const entry = entries.get(game.id);
    if (!entry || running.has(game.id)) return false;
    const prefs = gamePreferences(state, game.id);
    if (prefs.hidden || LEFT_OUT_BACKLOG.has(prefs.backlog)) return false;
    const support = supportFor(game.id);
    if (support.mode === 'setup') return false;
    return !(support.recipe?.setup && !entry.dataPrepared);
  });
  const pinned = (game) => Number(gamePreferences(state, game.id).pinned);
  const lastPlayed = (game) => activity[game.id]?.lastPlayed || 0;
  return candidates.sort((a, b) => pinned(b) - pinned(a) || lastPlayed(a) - lastPlayed(b)
    || String(a.title).localeCompare(String(b.title)));
}

/** One of the candidates, chosen by `random` (a source of numbers in [0, 1)). */
export function surprisePick(candidates, random = Math.random) {
  if (!candidates.length) return null;
  return candidates[Math.min(candidates.length - 1, Math.floor(random() * candidates.length))];
}

/**
 * Play time of the seven local days up to today from the retained sessions of games that are not
 * hidden. Days run from local midnight to local midnight, so a day around a clock change lasts 23
 * or 25 hours; a session's seconds are shared out by its overlap with each day, up to now.
 */
export function weekActivity(games, state, now = Date.now()) {
  const today = new Date(now);
  const weekday = new Intl.DateTimeFormat('en-GB', { weekday: 'short' });
  const midnight = (offset) => new Date(today.getFullYear(), today.getMonth(), today.getDate() + offset).getTime();
  const days = [];
  for (let back = 6; back >= 0; back -= 1) {
    const start = midnight(-back);
    days.push({ start, end: midnight(-back + 1), label: weekday.format(start), seconds: 0 });
  }
  const first = days[0].start;
  const totals = new Map();
  let sessions = 0;
  for (const [gameId, record] of Object.entries(state?.preferences?.activity || {})) {
    if (gamePreferences(state, gameId).hidden) continue;
    for (const session of record?.sessions || []) {
      const { startedAt, endedAt } = session;
      const seconds = Number(session.seconds) || 0;
      if (endedAt <= first || startedAt > now || endedAt < startedAt) continue;
      let part = 0;
      for (const day of days) {
        const overlap = Math.max(0, Math.min(endedAt, day.end, now) - Math.max(startedAt, day.start));
        const share = endedAt > startedAt ? Math.min(seconds, (overlap / (endedAt - startedAt)) * seconds) : 0;
        day.seconds += share;
        part += share;
      }
      if (part > 0) {
        sessions += 1;
        totals.set(gameId, (totals.get(gameId) || 0) + part);
      }
    }
  }
  const titles = new Map(games.map((game) => [game.id, game.title]));
  const top = [...totals.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 3)
    .map(([gameId, seconds]) => ({ gameId, title: titles.get(gameId) || gameId, seconds }));
  return {
    days: days.map(({ label, seconds, start }) => ({ label, seconds, start })),
    sessions,
    total: days.reduce((sum, day) => sum + day.seconds, 0),
    games: totals.size,
    top,
  };
}
