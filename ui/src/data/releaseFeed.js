// The What's new reading list: which cached releases to show, in which order, whether each is
// read, and a plain-text excerpt of the developer's notes.
import { gamePreferences } from './games.js';

export const EXCERPT_LENGTH = 340;
export const NO_EXCERPT = 'No release notes were published for this build.';

/** The read mark of a release: it changes when a newer release or another managed package arrives. */
export function releaseSeenKey(release) {
  if (!release) return '';
  const asset = (release.assets || []).find((a) => a && a.managed);
  return `${release.releaseId}:${asset ? asset.id : 0}:${asset ? asset.sha256 || '' : ''}`;
}

const publishedMs = (release) => {
  const ms = Date.parse(release?.publishedAt || '');
  return Number.isNaN(ms) ? 0 : ms;
};

function inScope(scope, prefs, inLibrary) {
  if (scope === 'all') return true;
  if (scope === 'following') return prefs.followed;
  return prefs.followed || prefs.favorite || prefs.wishlist || inLibrary;
}

/** The feed's items ({game, release, unread}), newest publication first, then by title. */
export function releaseFeed(games, state, scope, unreadOnly) {
  const entries = new Set((state?.entries || []).map((entry) => entry.gameId));
  const items = [];
  for (const game of games) {
    const release = state?.releases?.[game.id];
    if (!release) continue;
    const prefs = gamePreferences(state, game.id);
    if (prefs.hidden && scope !== 'following') continue;
    if (!inScope(scope, prefs, entries.has(game.id))) continue;
    const unread = prefs.seenRelease !== releaseSeenKey(release);
    if (unreadOnly && !unread) continue;
    items.push({ game, release, unread });
  }
  return items.sort(
    (a, b) => publishedMs(b.release) - publishedMs(a.release) || String(a.game.title).localeCompare(String(b.game.title)),
  );
}

export function searchFeed(items, query) {
  const needle = String(query || '').trim().toLowerCase();
  if (!needle) return items;
  return items.filter(({ game, release }) =>
    [game.title, release.tag, release.name || ''].join(' ').toLowerCase().includes(needle));
}

/** The scope the feed opens with: the user's own games when there are any, else every release. */
export function startingScope(state, initialScope) {
  if (initialScope) return initialScope;
  if ((state?.entries || []).length) return 'followed';
  const games = Object.values(state?.preferences?.games || {});
  return games.some((p) => p && (p.favorite || p.wishlist || p.followed)) ? 'followed' : 'all';
}

/** Markdown and markup reduced to one line of plain text. */
export function stripMarkdown(body) {
  return String(body || '')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, '')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/<[^>]*>/g, '')
    .replace(/^ {0,3}[#>]+[^\S\n]*/gm, '')
    .replace(/[`*_]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

/** The card's excerpt: 340 characters of the stripped notes, "…" when the notes themselves run longer. */
export function releaseExcerpt(body) {
  const text = Array.from(stripMarkdown(body));
  if (!text.length) return NO_EXCERPT;
  const cut = text.slice(0, EXCERPT_LENGTH).join('');
  return Array.from(String(body || '')).length > EXCERPT_LENGTH ? `${cut}…` : cut;
}

export function feedStatus(count, offline) {
  return `${count} ${count === 1 ? 'release' : 'releases'} · ${offline ? 'offline cache' : 'cached until checked'}`;
}

/** The notice after a refresh of installed or followed projects. */
export function refreshNotice(kind, summary) {
  const errors = summary?.errors || [];
  return `Checked ${summary?.checked ?? 0} ${kind} projects.${errors.length ? ` ${errors.join('; ')}` : ''}`;
}

export function publishedDay(text) {
  const ms = Date.parse(text || '');
  return Number.isNaN(ms) || !text ? 'Date unavailable' : new Date(ms).toLocaleDateString('en-GB');
}
