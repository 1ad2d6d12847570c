import { describe, expect, it } from 'vitest';
import { stateAfterPreferenceSave, storedUserText } from './savedPreferences.js';

describe('storedUserText', () => {
  it.each([
    ['Mods: widescreen patch.\n', 'Mods: widescreen patch.'],
    ['\n\t  two lines\nkept inside \u00a0\u3000', 'two lines\nkept inside'],
    ['\u2028\u202f', ''],
    // Not White_Space: a byte-order mark stays, as the core keeps it.
    ['\ufeffnote', '\ufeffnote'],
  ])('%j is stored as %j', (typed, stored) => {
    expect(storedUserText(typed)).toBe(stored);
  });
});

describe('stateAfterPreferenceSave', () => {
  const state = (games, wishlistOrder = []) => ({ preferences: { games, wishlistOrder, settings: {} }, entries: [] });
  const sent = (record) => ({ favorite: false, wishlist: false, wishlistAddedAt: 0, notes: '', achievements: {}, ...record });

  it('keeps the stored achievements and key order, and trims the notes', () => {
    const stored = { achievements: { a: { unlockedAt: 1 } }, favorite: false, wishlist: false, wishlistAddedAt: 0, notes: '' };
    const next = stateAfterPreferenceSave(state({ zelda64: stored }), 'zelda64',
      sent({ favorite: true, notes: 'Bring snacks.\n', achievements: {} }));
    const record = next.preferences.games.zelda64;
    expect(record).toEqual({ achievements: stored.achievements, favorite: true, wishlist: false, wishlistAddedAt: 0,
      notes: 'Bring snacks.' });
    expect(Object.keys(record)).toEqual(Object.keys(stored));
  });

  it('writes a new record in the order the core writes its fields', () => {
    const next = stateAfterPreferenceSave(state({}), 'openmw', { tags: [], favorite: true, notes: '' });
    expect(Object.keys(next.preferences.games.openmw)).toEqual(['achievements', 'favorite', 'wishlistAddedAt', 'notes', 'tags']);
  });

  it.each([
    ['joins the wishlist at its end with the time now', { wishlist: false }, ['a'], true, 500, ['a', 'openmw']],
    ['stays on it with its first time', { wishlist: true, wishlistAddedAt: 40 }, ['openmw', 'a'], true, 40, ['openmw', 'a']],
    ['leaves it, its time cleared', { wishlist: true, wishlistAddedAt: 40 }, ['openmw', 'a'], false, 0, ['a']],
  ])('a game that %s', (_, stored, order, wishlist, addedAt, nextOrder) => {
    const before = state({ openmw: { achievements: {}, ...stored } }, order);
    const next = stateAfterPreferenceSave(before, 'openmw', sent({ wishlist, wishlistAddedAt: 999 }), 500);
    expect(next.preferences.games.openmw.wishlistAddedAt).toBe(addedAt);
    expect(next.preferences.wishlistOrder).toEqual(nextOrder);
    if (nextOrder.join() === order.join()) expect(next.preferences.wishlistOrder).toBe(before.preferences.wishlistOrder);
  });
});
