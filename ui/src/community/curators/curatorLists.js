// The curators screens' list rules: which recommendations a guide shows, how pages of a list
// merge, where the recommendation list continues, and what the Discover shelf's panel picks.
import { listOf, mergeById } from '../kit/lists.js';

const lower = (text) => String(text ?? '').toLowerCase();

/** A chosen list id that the guide still has, else "all". */
export function currentListId(guide, listId) {
  if (!listId || listId === 'all') return 'all';
  return listOf(guide?.document?.series).some((list) => list?.id === listId) ? listId : 'all';
}

/**
 * The recommendations a guide shows: a chosen list's projects in its order (unknown ones skipped),
 * or every recommendation with the featured ones first in featured order; then the verdict and
 * the search (trimmed, any case, in the project title or the body).
 */
export function guideRecommendations(guide, { listId = 'all', verdict = 'all', search = '' } = {}) {
  const recommendations = listOf(guide?.recommendations);
  const byProject = new Map(recommendations.map((entry) => [entry?.projectId, entry]));
  const pick = (ids) => listOf(ids).map((id) => byProject.get(id)).filter(Boolean);
  const chosen = currentListId(guide, listId);
  let shown;
  if (chosen !== 'all') {
    shown = pick(listOf(guide.document.series).find((list) => list.id === chosen).projects);
  } else {
    const featured = [...new Set(pick(guide?.document?.featured))];
    shown = [...featured, ...recommendations.filter((entry) => !featured.includes(entry))];
  }
  const needle = lower(search.trim());
  return shown.filter((entry) => (verdict === 'all' || entry?.document?.verdict === verdict) &&
    (!needle || lower(`${entry?.project?.title ?? ''} ${entry?.document?.body ?? ''}`).includes(needle)));
}

/** The project ids of a guide's featured picks that it recommends (for the featured mark). */
export function featuredProjectIds(guide) {
  const known = new Set(listOf(guide?.recommendations).map((entry) => entry?.projectId));
  return new Set(listOf(guide?.document?.featured).filter((id) => known.has(id)));
}

/** A snapshot page appended to the list held: feed entries are the same entry by `eventId`, others by `id`. */
export function mergeSnapshotPage(held, page, view) {
  return mergeById(held, page, view === 'feed' ? 'eventId' : 'id');
}

// Held lists longer than this are past the first page of the service.
const FIRST_PAGE = 10;
// Text compared by code unit, as the service orders it.
const compareText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
const newestFirst = (a, b) =>
  compareText(String(b?.updatedAt ?? ''), String(a?.updatedAt ?? '')) || compareText(String(b?.id ?? ''), String(a?.id ?? ''));

/**
 * The workspace's recommendation list after a reply: one entry per id (the newer copy wins), newest
 * first. A refresh of the first page keeps the cursor of a longer list, so the place is not lost;
 * an earlier page, or a list that fits the first page, takes the reply's cursor.
 */
export function mergeRecommendations(held, reply, { earlier = false } = {}) {
  const before = listOf(held?.items);
  const items = mergeById(before, listOf(reply?.items)).sort(newestFirst);
  const nextCursor = earlier || before.length <= FIRST_PAGE ? reply?.nextCursor ?? null : held?.nextCursor ?? null;
  return { items, nextCursor };
}

/** At most three feed entries for the Discover shelf, skipping projects the user ignored. */
export function discoveryPicks(items, isIgnored) {
  return listOf(items).filter((entry) => entry?.recommendation && !isIgnored(entry.recommendation.projectId)).slice(0, 3);
}
