import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import {
  achievementGoal, achievementReached, availableCopies, canAccept, canCraftBadge, emptyCollection, formatMetricValue,
  giveChoices, isClaimedToday, isHiddenSpoiler, isUnlocked, mergeProgress, normaliseRecipient, offerSides, overCollection, readTime, tradesInFilter,
  visibleCards, wantChoices,
} from './collectionLogic.js';
import { SERIES, findCard, findSeries } from '../../data/achievements.js';

const cards = (gameId) => findSeries(gameId).cards.map((card) => card.id);

describe('the registry copy', () => {
  test('has 25 series of four cards; lookups give the first series and the card with its series', () => {
    expect(SERIES).toHaveLength(25);
    expect(SERIES.every((series) => series.cards.length === 4)).toBe(true);
    expect(SERIES.filter((series) => series.adapter)).toHaveLength(24);
    expect(findSeries('no-such-game')).toBeNull();
    expect(findCard('shipwright:card-2')).toMatchObject({ number: 2, gameId: 'shipwright', gameTitle: findSeries('shipwright').title });
    expect(findCard('shipwright:card-9')).toBeNull();
  });
});

describe('merged progress', () => {
  test('lays each local detection over the cloud, so the local time wins', () => {
    const merged = mergeProgress(
      { zelda64: { a: 100, b: 200 }, shipwright: { c: 300 } },
      { zelda64: { b: { detectedAt: 999 } }, openmw: { d: { detectedAt: 5 } } },
    );
    expect(merged).toEqual({ zelda64: { a: 100, b: 999 }, shipwright: { c: 300 }, openmw: { d: 5 } });
    expect(isUnlocked(merged, 'zelda64', 'a')).toBe(true);
    expect(isUnlocked(merged, 'zelda64', 'toString')).toBe(false);
    expect(mergeProgress(null, undefined)).toEqual({});
  });
});

describe('goals and reached values', () => {
  test.each([
    ['a gte rule', { metric: 'level', gte: 8 }, 3, 8, 3],
    ['a mask of 15 is four bits', { metric: 'questItems', allBits: 15 }, 2, 4, 2],
    ['progress above the goal shows the goal', { metric: 'questItems', allBits: 15 }, 9, 4, 4],
    ['a mask past 32 bits', { metric: 'native0', allBits: 2 ** 40 + 3 }, undefined, 3, 0],
    ['a rule without either', { metric: 'x' }, undefined, 1, 0],
  ])('%s', (_, rule, progress, goal, reached) => {
    expect(achievementGoal(rule)).toBe(goal);
    expect(achievementReached(achievementGoal(rule), progress)).toBe(reached);
  });

  test.each([
    [2500, '25%'],
    [10000, '100%'],
    [1234, '12.34%'],
    [1, '0.01%'],
    [3350, '33.5%'],
  ])('%s basis points read %s', (value, text) => {
    expect(formatMetricValue('completionBasisPoints', value)).toBe(text);
  });

  test('other metrics are plain numbers', () => {
    expect(formatMetricValue('level', 2500)).toBe('2500');
  });

  test.each([
    ['hidden until revealed', true, false, false, true],
    ['revealed', true, true, false, false],
    ['unlocked shows itself even unrevealed', true, false, true, false],
    ['not a spoiler', false, false, false, false],
  ])('a spoiler %s', (_, spoiler, revealed, unlocked, hidden) => {
    expect(isHiddenSpoiler({ spoiler }, revealed, unlocked)).toBe(hidden);
  });

  test('the four spoilers are in the registry', () => {
    const spoilers = SERIES.flatMap((series) => series.achievements.filter((a) => a.spoiler).map((a) => series.gameId));
    expect(spoilers.sort()).toEqual(['jak-3-opengoal', 'jak-and-daxter-opengoal', 'jak-ii-opengoal', 'shipwright']);
  });
});

describe('cards and badges', () => {
  const [one, two, three, four] = cards('shipwright');
  const collection = (inventory, badges = []) => overCollection({ inventory, badges });

  test('available copies are the inventory quantity as a number, or 0', () => {
    const c = collection([{ cardId: one, quantity: 2 }, { cardId: two, quantity: '3' }, { cardId: three, quantity: 'x' }]);
    expect([one, two, three, four].map((id) => availableCopies(c, id))).toEqual([2, 3, 0, 0]);
    expect(availableCopies(emptyCollection, one)).toBe(0);
  });

  test.each([
    ['three of four', [one, two, three], [], false],
    ['all four', [one, two, three, four], [], true],
    ['all four with the badge earned', [one, two, three, four], ['shipwright'], false],
    ['all four, the badge of another series', [one, two, three, four], ['zelda64'], true],
  ])('%s', (_, held, badges, craftable) => {
    expect(canCraftBadge(collection(held.map((cardId) => ({ cardId, quantity: 1 })), badges), 'shipwright')).toBe(craftable);
  });

  test('the grid filters by title and duplicates, in number order', () => {
    const series = findSeries('shipwright');
    const c = collection([{ cardId: two, quantity: 2 }, { cardId: four, quantity: 1 }]);
    expect(visibleCards(c, series, '', false).map((card) => card.number)).toEqual([1, 2, 3, 4]);
    expect(visibleCards(c, series, '', true).map((card) => card.id)).toEqual([two]);
    const title = findCard(three).title;
    expect(visibleCards(c, series, `  ${title.toUpperCase()} `, false).map((card) => card.id)).toEqual([three]);
  });

  test('the offer form gives only available cards and never asks for the card given', () => {
    const c = collection([{ cardId: two, quantity: 2 }]);
    expect(giveChoices(c)).toEqual([{ id: two, label: `${findCard(two).gameTitle} · ${findCard(two).title} (2 available)`, copies: 2 }]);
    const wants = wantChoices(two).map((choice) => choice.id);
    expect(wants).toHaveLength(99);
    expect(wants).not.toContain(two);
  });
});

describe('offers', () => {
  const trade = { giveCardId: 'a', giveQty: 2, wantCardId: 'b', wantQty: 1, status: 'pending' };

  test('an incoming offer is swapped to the user’s side; an outgoing one stays', () => {
    expect(offerSides({ ...trade, direction: 'incoming' })).toEqual({ give: { cardId: 'b', qty: 1 }, receive: { cardId: 'a', qty: 2 } });
    expect(offerSides({ ...trade, direction: 'outgoing' })).toEqual({ give: { cardId: 'a', qty: 2 }, receive: { cardId: 'b', qty: 1 } });
  });

  test('an incoming offer needs the available copies of the card the user gives', () => {
    const incoming = { ...trade, direction: 'incoming' };
    expect(canAccept(overCollection({ inventory: [{ cardId: 'b', quantity: 1 }] }), incoming)).toBe(true);
    expect(canAccept(overCollection({ inventory: [{ cardId: 'a', quantity: 5 }] }), incoming)).toBe(false);
  });

  test.each([
    ['  r-abcdef012345 ', 'R-ABCDEF012345'],
    ['R-ABCDEF0123456789', 'R-ABCDEF012345'],
    ['r-12', 'R-12'],
  ])('the recipient %j is typed as %j', (typed, kept) => {
    expect(normaliseRecipient(typed)).toBe(kept);
  });

  test('filters split pending offers from the history', () => {
    const trades = [{ id: 1, status: 'pending' }, { id: 2, status: 'accepted' }, { id: 3, status: 'declined' }];
    expect(tradesInFilter(trades, 'pending').map((t) => t.id)).toEqual([1]);
    expect(tradesInFilter(trades, 'history').map((t) => t.id)).toEqual([2, 3]);
    expect(tradesInFilter(trades, 'all').map((t) => t.id)).toEqual([1, 2, 3]);
    expect(tradesInFilter(undefined, 'all')).toEqual([]);
  });

  test.each([
    [1765929600000, 1765929600000],
    ['2026-12-16T10:00:00Z', Date.parse('2026-12-16T10:00:00Z')],
    ['soon', null],
    ['', null],
    [null, null],
    [Number.NaN, null],
  ])('the time %s reads %s', (value, ms) => {
    expect(readTime(value)).toBe(ms);
  });
});

describe('the daily pack in a zone behind UTC', () => {
  let zone;
  beforeEach(() => {
    zone = process.env.TZ;
    process.env.TZ = 'America/New_York';
  });
  afterEach(() => {
    process.env.TZ = zone;
  });

  test('at 23:30 local the UTC day has already turned', () => {
    const now = new Date(2026, 11, 16, 23, 30).getTime();
    expect(new Date(now).getDate()).toBe(16);
    expect(isClaimedToday({ lastDropDay: '2026-12-17' }, now)).toBe(true);
    expect(isClaimedToday({ lastDropDay: '2026-12-16' }, now)).toBe(false);
    expect(isClaimedToday({ lastDropDay: null }, now)).toBe(false);
  });
});
