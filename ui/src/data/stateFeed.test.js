import { describe, expect, it } from 'vitest';
import { UNAPPLIABLE, applyStateChanges } from './state.js';
import { createStateFeed } from './stateFeed.js';

const held = () => ({
  warning: '',
  entries: [{ gameId: 'a', title: 'A' }, { gameId: 'b', title: 'B' }, { gameId: 'c', title: 'C' }],
  preferences: { games: { a: { favorite: false }, c: { favorite: true } }, settings: { view: 'grid' } },
  downloads: [{ id: 'job-1', gameId: 'a', downloaded: 1 }, { id: 'job-2', gameId: 'a', downloaded: 2 }],
});

describe('applyStateChanges', () => {
  it.each([
    ['a member set', [['set', ['warning'], 'Busy.']], (s) => ({ ...s, warning: 'Busy.' })],
    ['a record set in a map', [['set', ['preferences', 'games', 'a'], { favorite: true }]],
      (s) => ({ ...s, preferences: { ...s.preferences, games: { a: { favorite: true }, c: { favorite: true } } } })],
    ['a list item set by its field', [['set', ['downloads', { id: 'job-2' }], { id: 'job-2', gameId: 'a', downloaded: 9 }]],
      (s) => ({ ...s, downloads: [s.downloads[0], { id: 'job-2', gameId: 'a', downloaded: 9 }] })],
    ['a list item that comes, at the end', [['set', ['entries', { gameId: 'd' }], { gameId: 'd', title: 'D' }]],
      (s) => ({ ...s, entries: [...s.entries, { gameId: 'd', title: 'D' }] })],
    ['a list item dropped', [['drop', ['entries', { gameId: 'b' }]]], (s) => ({ ...s, entries: [s.entries[0], s.entries[2]] })],
    ['a map member dropped', [['drop', ['preferences', 'games', 'c']]],
      (s) => ({ ...s, preferences: { ...s.preferences, games: { a: { favorite: false } } } })],
    ['an item that comes between others', [['set', ['entries', { gameId: 'ab' }], { gameId: 'ab' }],
      ['order', ['entries'], 'gameId', ['a', 'ab', 'b', 'c']]],
    (s) => ({ ...s, entries: [s.entries[0], { gameId: 'ab' }, s.entries[1], s.entries[2]] })],
  ])('%s', (_, steps, expected) => {
    const state = held();
    expect(applyStateChanges(state, steps)).toStrictEqual(expected(held()));
  });

  it('puts a map member that comes where the core writes it, in key order', () => {
    const next = applyStateChanges(held(), [['set', ['preferences', 'games', 'b'], { favorite: true }]]);
    expect(Object.keys(next.preferences.games)).toEqual(['a', 'b', 'c']);
  });

  it('keeps every part off the path the very object it was', () => {
    const state = held();
    const next = applyStateChanges(state, [['set', ['downloads', { id: 'job-1' }], { id: 'job-1', downloaded: 5 }]]);
    expect(next.entries).toBe(state.entries);
    expect(next.preferences).toBe(state.preferences);
    expect(next.downloads[1]).toBe(state.downloads[1]);
    expect(state.downloads[0].downloaded).toBe(1);
  });

  it.each([
    ['a member under one that is not there', [['set', ['nothing', 'x'], 1]]],
    ['an item that is not there', [['set', ['entries', { gameId: 'z' }, 'title'], 'Z']]],
    ['a drop of what is not there', [['drop', ['entries', { gameId: 'z' }]]]],
    ['an order that leaves an item out', [['order', ['entries'], 'gameId', ['a', 'b']]]],
    ['an order of an item not held', [['order', ['entries'], 'gameId', ['a', 'b', 'z']]]],
    ['a step of no known kind', [['move', ['warning'], 'x']]],
    ['a step without a path', [['set', [], 'x']]],
  ])('refuses %s', (_, steps) => {
    expect(() => applyStateChanges(held(), steps)).toThrow(UNAPPLIABLE);
  });
});

describe('the state feed', () => {
  // A core that answers each read from a list, and records what each read said it holds.
  const core = (replies) => {
    const asked = [];
    const invoke = async (command, args) => {
      asked.push(args.holds);
      const next = replies.shift();
      return typeof next === 'function' ? next() : next;
    };
    return { invoke, asked };
  };
  const whole = (version, state) => ({ run: 'r1', version, since: null, state });
  const read = (feed, extra = {}) => feed.read({ shown: undefined, includeReleases: false, poll: false, ...extra });

  it('holds the whole state, then what moved since, and says what it holds', async () => {
    const { invoke, asked } = core([
      whole(3, { warning: '', releases: { a: 1 } }),
      { run: 'r1', version: 5, since: 3, changes: [['set', ['warning'], 'w']] },
    ]);
    const feed = createStateFeed(invoke);
    expect(await read(feed)).toEqual({ warning: '', releases: { a: 1 } });
    expect(await read(feed)).toEqual({ warning: 'w', releases: { a: 1 } });
    expect(asked).toEqual([{}, { run: 'r1', version: 3 }]);
  });

  it('keeps its release map through a whole state without one', async () => {
    const { invoke } = core([whole(3, { releases: { a: 1 } }), whole(4, { releases: null })]);
    const feed = createStateFeed(invoke);
    const first = await read(feed);
    expect((await read(feed, { shown: first })).releases).toEqual({ a: 1 });
  });

  it('reads the whole state again when the steps do not fit what it holds', async () => {
    const { invoke, asked } = core([
      whole(3, { warning: '' }),
      { run: 'r1', version: 5, since: 3, changes: [['drop', ['entries', { gameId: 'x' }]]] },
      whole(6, { warning: 'w' }),
    ]);
    const feed = createStateFeed(invoke);
    await read(feed);
    expect(await read(feed)).toEqual({ warning: 'w', releases: {} });
    expect(asked).toEqual([{}, { run: 'r1', version: 3 }, {}]);
  });

  it('gives nothing for a read older than a command, nor for the same reply again', async () => {
    const same = whole(3, { warning: '' });
    const { invoke } = core([same, undefined, same]);
    const feed = createStateFeed(invoke);
    expect(await read(feed)).not.toBe(null);
    expect(await read(feed)).toBe(null);
    expect(await read(feed)).toBe(null);
  });

  it('reads one at a time, each from what the one before left, and skips a tick meanwhile', async () => {
    let answer;
    const { invoke, asked } = core([
      () => new Promise((resolve) => { answer = resolve; }),
      { run: 'r1', version: 4, since: 3, changes: [] },
    ]);
    const feed = createStateFeed(invoke);
    const first = read(feed);
    const tick = read(feed, { poll: true });
    const second = read(feed);
    expect(await tick).toBe(null);
    while (!answer) await Promise.resolve();
    answer(whole(3, { warning: '' }));
    await first;
    expect(await second).toEqual({ warning: '', releases: {} });
    expect(asked).toEqual([{}, { run: 'r1', version: 3 }]);
  });
});
