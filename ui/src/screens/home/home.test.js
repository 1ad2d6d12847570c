import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import {
  homeShelfCatalogue, homeShelfRows, moveInList, playNextCandidates, surprisePick, weekActivity,
} from './homeLogic.js';
import { INSTALLER_REGISTRY } from '../../data/catalogue.js';
import { createEmptyState } from '../../data/state.js';

const registry = Object.entries(INSTALLER_REGISTRY);
const SETUP_ONLY = registry.find(([, s]) => s.mode === 'setup')[0];
const NEEDS_DATA = registry.find(([, s]) => s.mode !== 'setup' && s.recipe?.setup)[0];
const PLAIN = registry.filter(([, s]) => s.mode !== 'setup' && s.recipe && !s.recipe.setup).map(([id]) => id);

describe('home shelves', () => {
  const collections = [{ id: 'c1', name: 'Couch', rules: { favorite: true } }, { id: 'c2', name: 'Mine', rules: null }];

  test('the catalogue lists the fixed shelves, then each collection', () => {
    const catalogue = homeShelfCatalogue({ collections });
    expect(catalogue.map((s) => s.id)).toEqual(['recent', 'pinned', 'featured', 'play-next', 'c1', 'c2']);
    expect(catalogue.slice(4).map((s) => s.description)).toEqual(['Your live smart collection.', 'Your hand-picked collection.']);
  });

  test('rows show the chosen shelves in order, then the rest; unknown chosen ids stay unseen', () => {
    const rows = homeShelfRows(homeShelfCatalogue({ collections }), ['c2', 'gone', 'recent']);
    expect(rows.map((r) => [r.id, r.chosen])).toEqual([
      ['c2', true], ['recent', true], ['pinned', false], ['featured', false], ['play-next', false], ['c1', false],
    ]);
  });

  test.each([
    ['up one', ['a', 'b', 'c'], 'c', 1, ['a', 'c', 'b']],
    ['down one', ['a', 'b', 'c'], 'a', 1, ['b', 'a', 'c']],
    ['to the front', ['a', 'b', 'c'], 'c', 0, ['c', 'a', 'b']],
    ['past the end stays last', ['a', 'b', 'c'], 'a', 9, ['b', 'c', 'a']],
  ])('moves %s', (_, list, id, to, expected) => {
    expect(moveInList(list, id, to)).toEqual(expected);
  });
});

describe('play next', () => {
  const games = [...PLAIN.slice(0, 4), SETUP_ONLY, NEEDS_DATA, 'own-1', 'own-2', 'own-3', 'not-owned']
    .map((id, i) => ({ id, title: `Game ${String.fromCharCode(90 - i)}` }));
  const state = createEmptyState();
  state.entries = games.filter((g) => g.id !== 'not-owned').map((g) => ({ gameId: g.id, dataPrepared: false }));
  state.running = [{ gameId: 'own-3' }];
  state.preferences.games = {
    [PLAIN[0]]: { backlog: 'completed' },
    [PLAIN[1]]: { backlog: 'on-hold' },
    [PLAIN[2]]: { hidden: true },
    'own-2': { pinned: true, backlog: 'playing' },
  };
  state.preferences.activity = { [PLAIN[3]]: { lastPlayed: 50 }, 'own-1': { lastPlayed: 10 } };

  test('keeps playable library games: pinned first, then the longest unplayed, then by title', () => {
    expect(playNextCandidates(games, state).map((g) => g.id)).toEqual(['own-2', 'own-1', PLAIN[3]]);
  });

  test('a prepared game waiting no longer comes back, and ties go by title', () => {
    const prepared = { ...state, entries: state.entries.map((e) => (e.gameId === NEEDS_DATA ? { ...e, dataPrepared: true } : e)) };
    const ids = playNextCandidates(games, prepared).map((g) => g.id);
    expect(ids.slice(0, 3)).toEqual(['own-2', NEEDS_DATA, 'own-1']);
  });

  test.each([
    ['the running game\'s next second', true, (s) => ({ ...s, running: [{ gameId: 'own-3', seconds: 9 }] })],
    ['a job\'s progress', true, (s) => ({ ...s, downloads: [{ id: 'job', downloaded: 5 }] })],
    ['another game started', false, (s) => ({ ...s, running: [...s.running, { gameId: 'own-1' }] })],
    ['a game pinned', false, (s) => ({ ...s, preferences: { ...s.preferences,
      games: { ...s.preferences.games, [PLAIN[3]]: { pinned: true } } } })],
  ])('after %s the list is the one before: %s', (_name, same, move) => {
    const before = playNextCandidates(games, state);
    const after = playNextCandidates(games, move(state));
    expect(after === before).toBe(same);
    if (!same) expect(after.map((g) => g.id)).not.toEqual(before.map((g) => g.id));
  });

  test('surprise picks any candidate by the random source', () => {
    const list = ['a', 'b', 'c', 'd', 'e'].map((id) => ({ id }));
    expect([0, 0.2, 0.5, 0.99999].map((r) => surprisePick(list, () => r).id)).toEqual(['a', 'b', 'c', 'e']);
    expect(surprisePick([{ id: 'only' }], () => 0.7).id).toBe('only');
    expect(surprisePick([], () => 0)).toBe(null);
  });
});

describe('a week of play', () => {
  let zone;
  beforeAll(() => {
    zone = process.env.TZ;
    process.env.TZ = 'Europe/London';
  });
  afterAll(() => {
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });

  const at = (...parts) => new Date(...parts).getTime();
  function stateOf(activity, prefs = {}) {
    const state = createEmptyState();
    state.preferences.activity = activity;
    state.preferences.games = prefs;
    return state;
  }

  test('shares a session across midnight and leaves out what should not count', () => {
    const now = at(2026, 5, 12, 12, 0);
    const state = stateOf({
      a: { sessions: [
        { startedAt: at(2026, 5, 10, 23, 30), endedAt: at(2026, 5, 11, 0, 30), seconds: 3600 },
        { startedAt: now + 1000, endedAt: now + 5000, seconds: 4 },
        { startedAt: at(2026, 5, 11, 10), endedAt: at(2026, 5, 11, 9), seconds: 60 },
        { startedAt: at(2026, 5, 1), endedAt: at(2026, 5, 6, 0, 0), seconds: 600 },
      ] },
      hidden: { sessions: [{ startedAt: at(2026, 5, 11, 8), endedAt: at(2026, 5, 11, 9), seconds: 3600 }] },
    }, { hidden: { hidden: true } });
    state.running = [{ gameId: 'a', startedAt: at(2026, 5, 12, 11), seconds: 3600 }];
    const week = weekActivity([{ id: 'a', title: 'Alpha' }], state, now);
    expect(week.days.map((d) => d.label)).toEqual(['Sat', 'Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri']);
    expect(week.days.map((d) => d.seconds)).toEqual([0, 0, 0, 0, 1800, 1800, 0]);
    expect(week).toMatchObject({ sessions: 1, total: 3600, games: 1, top: [{ gameId: 'a', title: 'Alpha', seconds: 3600 }] });
  });

  test('a clock change gives a 23-hour day, and time after now is not counted', () => {
    const now = at(2026, 2, 31, 12, 0);
    const state = stateOf({
      spring: { sessions: [{ startedAt: at(2026, 2, 29), endedAt: at(2026, 2, 30), seconds: 82800 }] },
      later: { sessions: [{ startedAt: at(2026, 2, 31, 11), endedAt: at(2026, 2, 31, 13), seconds: 7200 }] },
    });
    const week = weekActivity([{ id: 'spring', title: 'Spring' }], state, now);
    expect(week.days.every((d) => new Date(d.start).getHours() === 0)).toBe(true);
    expect(week.days.map((d) => d.seconds)).toEqual([0, 0, 0, 0, 82800, 0, 3600]);
    expect(week.top.map((t) => [t.title, t.seconds])).toEqual([['Spring', 82800], ['later', 3600]]);
  });

  test('an empty history has seven empty days', () => {
    const week = weekActivity([], stateOf({}), at(2026, 0, 7));
    expect(week).toMatchObject({ sessions: 0, total: 0, games: 0, top: [] });
    expect(week.days).toHaveLength(7);
  });
});
