// The collectibles page's reading of the collection service's replies, the achievement journal
// and the registry's rules. Replies are outside data: every field is read defensively.
import { SERIES, findCard, findSeries } from '../../data/achievements.js';
import { listOf } from '../../community/kit/lists.js';

/** The view when there is no account or no reply; every reply is laid over it. */
export const emptyCollection = Object.freeze({
  connected: false,
  member: null,
  inventory: [],
  badges: [],
  trades: [],
  progress: {},
  lastDropDay: null,
});

export function overCollection(reply) {
  return reply && typeof reply === 'object' && !Array.isArray(reply) ? { ...emptyCollection, ...reply } : { ...emptyCollection };
}

const isRecord = (value) => Boolean(value) && typeof value === 'object' && !Array.isArray(value);

/**
 * Game id → achievement id → time in milliseconds: the cloud's unlocks, with every local
 * detection laid over them (the local time wins for the same achievement).
 */
export function mergeProgress(cloudProgress, unlocked) {
  const merged = {};
  for (const [gameId, achievements] of Object.entries(isRecord(cloudProgress) ? cloudProgress : {})) {
    if (isRecord(achievements)) merged[gameId] = { ...achievements };
  }
  for (const [gameId, achievements] of Object.entries(isRecord(unlocked) ? unlocked : {})) {
    if (!isRecord(achievements)) continue;
    merged[gameId] = { ...merged[gameId] };
    for (const [id, unlock] of Object.entries(achievements)) merged[gameId][id] = unlock?.detectedAt;
  }
  return merged;
}

/** Whether an achievement of a game is in the merged map. */
export const isUnlocked = (merged, gameId, achievementId) =>
  Boolean(merged[gameId]) && Object.hasOwn(merged[gameId], achievementId);

// Masks may pass 32 bits, so the bits are counted by division rather than with bit operators.
function setBits(mask) {
  let rest = Math.floor(Number(mask));
  if (!Number.isFinite(rest) || rest < 0) return 0;
  let count = 0;
  while (rest > 0) {
    count += rest % 2;
    rest = Math.floor(rest / 2);
  }
  return count;
}

/** The goal of a rule: its `gte`, else the number of set bits of `allBits`, else 1. */
export function achievementGoal(rule) {
  if (typeof rule?.gte === 'number') return rule.gte;
  if (typeof rule?.allBits === 'number') return setBits(rule.allBits);
  return 1;
}

/** How far a save has come towards a goal: the status's progress, never above the goal. */
export function achievementReached(goal, progress) {
  return Math.min(goal, Number(progress) || 0);
}

/** A metric's value as the page shows it: basis points of completion as a percentage. */
export function formatMetricValue(metric, value) {
  if (metric === 'completionBasisPoints') return `${Number((Number(value) / 100).toFixed(2))}%`;
  return String(value);
}

/** A spoiler stays hidden until it is unlocked or spoilers are revealed. */
export const isHiddenSpoiler = (achievement, revealSpoilers, unlocked) =>
  Boolean(achievement?.spoiler) && !revealSpoilers && !unlocked;

/** The tracking summary of a series: unlocked and total achievements. */
export function seriesProgress(series, merged) {
  const total = series.achievements.length;
  const unlocked = series.achievements.filter((a) => isUnlocked(merged, series.gameId, a.id)).length;
  return { unlocked, total };
}

/** Available copies of a card: reserved copies are already left out by the service. */
export function availableCopies(collection, cardId) {
  const item = listOf(collection?.inventory).find((entry) => entry?.cardId === cardId);
  return Number(item?.quantity) || 0;
}

export const hasBadge = (collection, gameId) =>
  listOf(collection?.badges).some((badge) => badge === gameId || badge?.gameId === gameId);

/** A set badge can be crafted from one available copy of each of a series' four cards. */
export function canCraftBadge(collection, gameId) {
  const series = findSeries(gameId);
  if (!series || hasBadge(collection, gameId)) return false;
  return series.cards.every((card) => availableCopies(collection, card.id) >= 1);
}

/** Owned cards (at least one available copy) and available copies of a series. */
export function seriesCopies(collection, series) {
  const counts = series.cards.map((card) => availableCopies(collection, card.id));
  return { owned: counts.filter((n) => n >= 1).length, copies: counts.reduce((sum, n) => sum + n, 0) };
}

/** Cards of a series in number order that match the search text and the duplicates switch. */
export function visibleCards(collection, series, search, duplicatesOnly) {
  const needle = String(search || '').trim().toLowerCase();
  return [...series.cards]
    .sort((a, b) => a.number - b.number)
    .filter((card) => card.title.toLowerCase().includes(needle))
    .filter((card) => !duplicatesOnly || availableCopies(collection, card.id) > 1);
}

/** Today's UTC date as the service writes `lastDropDay`: the free pack renews at 00:00 UTC. */
export const utcDay = (now) => new Date(now).toISOString().slice(0, 10);
export const isClaimedToday = (collection, now = Date.now()) => collection?.lastDropDay === utcDay(now);

/** A reply's time in milliseconds (numbers are milliseconds, texts ISO 8601), or null. */
export function readTime(value) {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value !== 'string' || value.trim() === '') return null;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

/** An offer as the user sees it: what they give and what they receive. */
export function offerSides(trade) {
  const sent = { cardId: trade?.giveCardId, qty: Number(trade?.giveQty) || 0 };
  const asked = { cardId: trade?.wantCardId, qty: Number(trade?.wantQty) || 0 };
  return trade?.direction === 'incoming' ? { give: asked, receive: sent } : { give: sent, receive: asked };
}

export const isPending = (trade) => trade?.status === 'pending';

export function tradesInFilter(trades, filter) {
  const list = listOf(trades);
  if (filter === 'pending') return list.filter(isPending);
  if (filter === 'history') return list.filter((trade) => !isPending(trade));
  return list;
}

export const incomingPendingCount = (collection) =>
  listOf(collection?.trades).filter((trade) => trade?.direction === 'incoming' && isPending(trade)).length;

/** Whether the user's available copies cover what an incoming offer asks of them. */
export function canAccept(collection, trade) {
  const { give } = offerSides(trade);
  return availableCopies(collection, give.cardId) >= give.qty;
}

/** A final status word with its first letter in capitals. */
export const statusHeading = (status) => {
  const text = String(status ?? '');
  return text.charAt(0).toUpperCase() + text.slice(1);
};

export const cardTitle = (cardId) => findCard(cardId)?.title ?? String(cardId ?? '');

/** "{copies} × {card title} ({series title})" for one side of an offer. */
export function sideText({ cardId, qty }) {
  const card = findCard(cardId);
  return card ? `${qty} × ${card.title} (${card.gameTitle})` : `${qty} × ${String(cardId ?? '')}`;
}

// Collector codes: "R-" and twelve upper-case hexadecimal digits. The length is cut after the
// trim, so a pasted code with spaces around it still fits.
export const RECIPIENT_PATTERN = 'R-[0-9A-F]{12}';
export const RECIPIENT_LENGTH = 14;
export const normaliseRecipient = (text) => String(text).trim().toUpperCase().slice(0, RECIPIENT_LENGTH);

// One-time connect codes: 64 lower-case hexadecimal digits.
export const CONNECT_CODE_PATTERN = '[0-9a-f]{64}';
export const CONNECT_CODE_LENGTH = 64;

export const MAX_OFFER_COPIES = 5;

/** The give-card choices of the offer form: every card with at least one available copy. */
export function giveChoices(collection) {
  return SERIES.flatMap((series) =>
    series.cards
      .map((card) => ({ card, copies: availableCopies(collection, card.id) }))
      .filter(({ copies }) => copies >= 1)
      .map(({ card, copies }) => ({ id: card.id, label: `${series.title} · ${card.title} (${copies} available)`, copies })),
  );
}

/** The want-card choices: every card but the one given. */
export function wantChoices(giveCardId) {
  return SERIES.flatMap((series) =>
    series.cards.filter((card) => card.id !== giveCardId).map((card) => ({ id: card.id, label: `${series.title} · ${card.title}` })),
  );
}

export const CARD_GLYPHS = { 1: '◇', 2: '✦', 3: '◈', 4: '✧' };
export const twoDigits = (n) => String(n).padStart(2, '0');
export const copiesText = (n) => (n === 1 ? '1 available copy' : n > 1 ? `${n} available copies` : 'Not collected yet');
