import { expect, test } from 'vitest';
import { recentSessions } from './playSessions.js';

test('sessions of every game, newest first, at most 100; a gone game shows its id', () => {
  const many = Array.from({ length: 30 }, (_, i) => ({ startedAt: i, seconds: 60 }));
  const state = {
    preferences: {
      activity: {
        kept: { sessions: [{ startedAt: 5000, seconds: 90 }] },
        'gone-game': { sessions: [{ startedAt: 9000, seconds: 30 }] },
        a: { sessions: many }, b: { sessions: many }, c: { sessions: many }, d: { sessions: many },
        empty: {},
      },
    },
  };
  const rows = recentSessions(state, [{ id: 'kept', title: 'Kept Game' }]);
  expect(rows).toHaveLength(100);
  expect(rows.slice(0, 2)).toEqual([
    { gameId: 'gone-game', title: 'gone-game', startedAt: 9000, seconds: 30 },
    { gameId: 'kept', title: 'Kept Game', startedAt: 5000, seconds: 90 },
  ]);
  expect(rows.at(-1).startedAt).toBe(5);
});
