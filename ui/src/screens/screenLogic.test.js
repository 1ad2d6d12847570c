import { describe, expect, test } from 'vitest';
import {
  factLine, homeLists, pillText, primaryDetailAction, pulseNumber, quickPlayName, recordedBytes, resultCount,
  tabAfterKey,
} from './screenLogic.js';
import { backPlace } from './screenTable.js';
import { createEmptyState } from '../data/state.js';
import { ENGINE_GAME_IDS, INSTALLER_REGISTRY, SETUP_GAME_IDS } from '../data/catalogue.js';

const games = [
  { id: 'a', title: 'Alpha', status: 'available', genre: 'Platformer' },
  { id: 'b', title: 'Beta', status: 'mystery' },
  { id: 'c', title: 'Gamma', status: 'development' },
];

function stateWith({ entries = [], activity = {}, prefs = {} } = {}) {
  const state = createEmptyState();
  state.entries = entries;
  state.preferences.activity = activity;
  state.preferences.games = prefs;
  return state;
}

describe('home lists and pulse', () => {
  test('pulse numbers keep two digits and are never cut', () => {
    expect([0, 7, 10, 123].map(pulseNumber)).toEqual(['00', '07', '10', '123']);
  });

  test('recent keeps played library games newest first; pinned keeps pinned library games only', () => {
    const state = stateWith({
      entries: [{ gameId: 'a' }, { gameId: 'b' }, { gameId: 'c' }],
      activity: { a: { lastPlayed: 5 }, b: { lastPlayed: 9 }, c: { lastPlayed: 0 } },
      prefs: { c: { pinned: true }, z: { pinned: true } },
    });
    const { recent, pinned } = homeLists([...games, { id: 'z', title: 'Zed' }], state);
    expect(recent.map((g) => g.id)).toEqual(['b', 'a']);
    expect(pinned.map((g) => g.id)).toEqual(['c']);
  });
});

describe('card texts', () => {
  test.each([
    ['running wins', games[0], { gameId: 'a' }, { gameId: 'a' }, 'Running'],
    ['library entry', games[0], { gameId: 'a' }, undefined, 'In library'],
    ['status label', games[2], undefined, undefined, 'In development'],
    ['unknown status', games[1], undefined, undefined, 'Your game'],
  ])('pill: %s', (_, game, entry, running, text) => {
    expect(pillText(game, entry, running)).toBe(text);
  });

  test('fact line: play time, managed install, genre, fallback', () => {
    const managedId = Object.keys(INSTALLER_REGISTRY).find((id) => INSTALLER_REGISTRY[id]?.recipe);
    expect(factLine(games[0], { gameId: 'a' }, { totalSeconds: 3600 })).toBe('1.0 hrs');
    expect(factLine({ id: managedId, genre: 'x' }, undefined, {})).toBe('Managed install supported');
    expect(factLine(games[0], undefined, {})).toBe('Platformer');
    expect(factLine(games[1], undefined, {})).toBe('Community project');
  });

  test('quick-play names follow the action', () => {
    expect(quickPlayName('Alpha', { action: 'details', label: 'Prepare' })).toBe('Prepare Alpha');
    expect(quickPlayName('Alpha', { action: 'launch', label: 'Open setup' })).toBe('Open setup for Alpha');
    expect(quickPlayName('Alpha', { action: 'launch', label: 'Play' })).toBe('Play Alpha');
    expect(quickPlayName('Alpha', { action: 'launch', label: 'Play' }, true)).toBe('Running Alpha');
  });

  test('result count', () => {
    expect(resultCount(1, '')).toBe('1 project');
    expect(resultCount(0, '  ')).toBe('0 projects');
    expect(resultCount(2, 'zel')).toBe('2 projects matching “zel”');
  });

  test('the managed chip counts 39 engines and 1 setup wizard', () => {
    expect([ENGINE_GAME_IDS.length, SETUP_GAME_IDS.length]).toEqual([39, 1]);
  });
});

describe('game page', () => {
  test.each([
    ['library', '', 'library'],
    ['favorites', '', 'favourites'],
    ['news', '', 'What’s new'],
    ['history', '', 'activity'],
    ['discover', '', 'discover'],
    ['library', 'c1', 'Couch'],
    ['library', 'gone', 'collection'],
  ])('back link from %s %s reads %s', (tab, collection, place) => {
    expect(backPlace(tab, collection, [{ id: 'c1', name: 'Couch' }])).toBe(place);
  });

  const setupId = SETUP_GAME_IDS[0];
  const prepareId = Object.keys(INSTALLER_REGISTRY).find((id) => INSTALLER_REGISTRY[id]?.recipe?.setup
    && INSTALLER_REGISTRY[id].mode !== 'setup');

  test.each([
    ['a running preparation beats a running game', { gameId: 'a', entry: { gameId: 'a' }, running: { seconds: 5 },
      preparation: { status: 'preparing', seconds: 120 } }, 'Preparing data · 2 min'],
    ['unprepared managed data', { gameId: prepareId, entry: { managed: true, dataPrepared: false } }, 'Prepare original data'],
    ['prepared managed data plays', { gameId: prepareId, entry: { managed: true, dataPrepared: true } }, 'Play now'],
    ['running', { gameId: 'a', entry: {}, running: { seconds: 30 } }, 'Running · < 1 min'],
    ['managed setup', { gameId: setupId, entry: { managed: true } }, 'Open setup'],
    ['imported copy', { gameId: 'a', entry: {} }, 'Play now'],
    ['no entry', { gameId: 'a' }, 'Add existing copy'],
  ])('primary action: %s', (_, input, label) => {
    expect(primaryDetailAction(input).label).toBe(label);
  });

  test('tab keys wrap and jump', () => {
    const keys = ['overview', 'notes', 'manage'];
    expect(tabAfterKey(keys, 'manage', 'ArrowRight')).toBe('overview');
    expect(tabAfterKey(keys, 'overview', 'ArrowLeft')).toBe('manage');
    expect(tabAfterKey(keys, 'notes', 'Home')).toBe('overview');
    expect(tabAfterKey(keys, 'notes', 'End')).toBe('manage');
    expect(tabAfterKey(keys, 'notes', 'a')).toBeNull();
  });

  test('the storage meter sums recorded bytes', () => {
    expect(recordedBytes([])).toBe(0);
    expect(recordedBytes([{ installedBytes: 5 }, {}, { installedBytes: 7 }])).toBe(12);
  });
});
