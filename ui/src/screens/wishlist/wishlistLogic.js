// The wishlist's ranks and visible rows. Ranks come from the core's own order over every
// wishlisted record, so a rank shown is the rank stored.
import { effectiveWishlistOrder } from '../../preview/preview.js';
import { gamePreferences } from '../../data/games.js';

export const WISHLIST_SORTS = [['rank', 'Your priority'], ['title', 'Name'], ['added', 'Recently wishlisted']];
export const WISHLIST_STATUSES = [
  ['all', 'All projects'], ['available', 'Released'], ['development', 'In development'],
  ['experimental', 'Experimental'], ['source-only', 'Source only'], ['build-kit', 'Build kit'],
];

/** The wishlisted games of the list with their global ranks, and the total the core counts. */
export function rankedWishlist(games, state) {
  const order = effectiveWishlistOrder(state?.preferences || {});
  const byId = new Map(games.map((game) => [game.id, game]));
  const rows = order
    .map((id, index) => ({ game: byId.get(id), rank: index + 1 }))
    .filter((row) => row.game)
    .map((row) => ({ ...row, addedAt: Number(gamePreferences(state, row.game.id).wishlistAddedAt) || 0 }));
  return { rows, total: order.length };
}

/** The rows the screen shows under its search, status filter and sort; ranks stay global. */
export function visibleWishlist(rows, { query = '', status = 'all', sort = 'rank' } = {}) {
  const needle = String(query).trim().toLowerCase();
  const kept = rows.filter(({ game }) => {
    const text = [game.title, game.original, game.kind].join(' ').toLowerCase();
    return (!needle || text.includes(needle)) && (status === 'all' || game.status === status);
  });
  if (sort === 'title') return [...kept].sort((a, b) => String(a.game.title).localeCompare(String(b.game.title)));
  if (sort === 'added') return [...kept].sort((a, b) => b.addedAt - a.addedAt);
  return kept;
}

/** A typed priority when it is a whole number from 1 to the total, else null. */
export function typedRank(text, total) {
  const value = Number(String(text).trim());
  if (String(text).trim() === '' || !Number.isInteger(value) || value < 1 || value > total) return null;
  return value;
}

/** Where an undone removal goes back: its old rank, or the end of a list that has shrunk. */
export const restoreRank = (rank, total) => Math.min(rank, total + 1);

export function addedText(ms) {
  if (!ms) return 'Saved on this computer';
  return `Added ${new Date(ms).toLocaleDateString('en-GB', { day: 'numeric', month: 'numeric', year: 'numeric' })}`;
}
