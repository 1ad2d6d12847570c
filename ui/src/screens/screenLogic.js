// Pure choices the library, home, detail and settings screens share: which list, which label,
// which action. They read the page state record and never call the core.
import { filterGames, gamePreferences, primaryGameAction } from '../data/games.js';
import { supportFor } from '../data/catalogue.js';
import { formatPlaytime } from '../data/format.js';

export const HERO_ID = 'zelda64';
export const FEATURED_IDS = ['zelda64', 'shipwright', 'openrct2-pc', 'wario-world-recomp', 'ghostship',
  'sonic-mania-decompilation'];
export const DEFAULT_HOME_SHELVES = ['recent', 'pinned', 'featured'];
export const NOTES_LIMIT = 4000;

/** A counter on the home pulse: at least two digits, never cut. */
export const pulseNumber = (n) => String(n).padStart(2, '0');

export function heroGame(games) {
  return games.find((game) => game.id === HERO_ID) || games[0];
}

/** The home screen's two shelves: played library games newest first, and pinned library games. */
export function homeLists(games, state) {
  const activity = (id) => state?.preferences?.activity?.[id] || {};
  const recent = filterGames(games, state, { screen: 'library', sort: 'recent' })
    .filter((game) => (activity(game.id).lastPlayed || 0) > 0)
    .slice(0, 4);
  const pinned = filterGames(games, state, { screen: 'library' })
    .filter((game) => gamePreferences(state, game.id).pinned)
    .slice(0, 4);
  return { recent, pinned };
}

export function resultCount(count, query) {
  const trimmed = String(query || '').trim();
  return `${count} ${count === 1 ? 'project' : 'projects'}${trimmed ? ` matching “${query}”` : ''}`;
}

/**
 * The game page's one primary action, first match wins. `kind` names the flow the button starts;
 * `disabledBy` lists what disables it ("host", "busy", "download", an uninstall that runs or was interrupted).
 */
export function primaryDetailAction({ gameId, entry, running, preparation }) {
  const support = supportFor(gameId);
  if (preparation?.status === 'preparing') {
    return { kind: 'cancel-preparation', secondary: true, icon: 'stop',
      label: `Preparing data · ${formatPlaytime(preparation.seconds || 0)}`, disabledBy: [] };
  }
  if (entry?.managed && support.recipe?.setup && !entry.dataPrepared) {
    return { kind: 'prepare', icon: 'folder', label: 'Prepare original data', disabledBy: ['host', 'busy', 'download'] };
  }
  if (running) {
    return { kind: 'stop', secondary: true, icon: 'stop', label: `Running · ${formatPlaytime(running.seconds || 0)}`,
      disabledBy: [] };
  }
  if (entry) {
    const label = entry.managed && support.mode === 'setup' ? 'Open setup' : 'Play now';
    return { kind: 'launch', icon: 'play', label, disabledBy: ['host', 'busy', 'download', 'uninstalling', 'interrupted'] };
  }
  return { kind: 'import', secondary: true, icon: 'plus', label: 'Add existing copy', disabledBy: ['host', 'busy'] };
}

export const DETAIL_TABS = [
  ['overview', 'Overview'],
  ['notes', 'My notes'],
  ['achievements', 'Achievements & cards'],
  ['manage', 'Manage files'],
];

/** The tab a key moves to from `current` among `keys`, or null for a key tabs ignore. */
export function tabAfterKey(keys, current, key) {
  const at = Math.max(0, keys.indexOf(current));
  if (key === 'ArrowRight') return keys[(at + 1) % keys.length];
  if (key === 'ArrowLeft') return keys[(at - 1 + keys.length) % keys.length];
  if (key === 'Home') return keys[0];
  if (key === 'End') return keys[keys.length - 1];
  return null;
}

export function formatDate(ms) {
  if (!ms) return 'Not yet';
  return new Date(ms).toLocaleDateString('en-GB', { day: 'numeric', month: 'short', year: 'numeric' });
}

export function formatDateTime(ms) {
  return new Date(ms).toLocaleString('en-GB', { day: 'numeric', month: 'short', year: 'numeric', hour: '2-digit',
    minute: '2-digit' });
}

/** Bytes of managed engine files recorded over all library entries. */
export function recordedBytes(entries) {
  return (entries || []).reduce((sum, entry) => sum + (Number(entry.installedBytes) || 0), 0);
}

export { primaryGameAction };
export { factLine, pillText, quickPlayName, statusLabel } from '../data/gameLabels.js';
