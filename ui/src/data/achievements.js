// The page's copy of the achievement registry (generated from the core's own source) and its
// two lookups.
import { ACHIEVEMENT_REGISTRY } from '../generated/achievements.js';

export { ACHIEVEMENT_REGISTRY };

export const SERIES = ACHIEVEMENT_REGISTRY.series;

/** The first series of a game, or null. */
export function findSeries(gameId) {
  return SERIES.find((series) => series.gameId === gameId) || null;
}

const CARDS = new Map(
  SERIES.flatMap((series) => series.cards.map((card) => [card.id, { ...card, gameId: series.gameId, gameTitle: series.title }])),
);

/** A card by id with its series' game id and title (`gameId`, `gameTitle`), or null. */
export function findCard(cardId) {
  return CARDS.get(cardId) || null;
}

/** Every card of every series, in registry order. */
export const ALL_CARDS = [...CARDS.values()];
