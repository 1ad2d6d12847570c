import { describe, expect, test } from 'vitest';
import { addedText, rankedWishlist, restoreRank, typedRank, visibleWishlist } from './wishlistLogic.js';
import { createEmptyState } from '../../data/state.js';

const games = [
  { id: 'b-dev', title: 'Zebra', original: 'Nintendo 64', kind: 'Port', status: 'development' },
  { id: 'a-rel', title: 'Éclair', original: 'PlayStation', kind: 'Engine', status: 'available' },
  { id: 'c-rel', title: 'apple', original: 'Nintendo 64', kind: 'Port', status: 'available' },
  { id: 'd-dev', title: 'Mango', original: 'Dreamcast', kind: 'Port', status: 'development' },
  { id: 'e-rel', title: 'Kiwi', original: 'Dreamcast', kind: 'Port', status: 'available' },
];

function stateWith(order, prefs) {
  const state = createEmptyState();
  state.preferences.wishlistOrder = order;
  state.preferences.games = prefs;
  return state;
}

describe('wishlist ranks', () => {
  // 'gone' is a wishlisted record whose game has left the list (a removed custom game).
  const state = stateWith(['d-dev', 'gone', 'b-dev'], {
    'a-rel': { wishlist: true, wishlistAddedAt: 30 },
    'b-dev': { wishlist: true, wishlistAddedAt: 10 },
    'c-rel': { wishlist: true },
    'd-dev': { wishlist: true, wishlistAddedAt: 20 },
    'e-rel': { wishlist: false },
    gone: { wishlist: true },
  });
  const { rows, total } = rankedWishlist(games, state);

  test('follow the stored order, then unplaced ids in code-point order; the total counts every record', () => {
    expect(rows.map((r) => [r.game.id, r.rank])).toEqual([['d-dev', 1], ['b-dev', 3], ['a-rel', 4], ['c-rel', 5]]);
    expect(total).toBe(5);
  });

  test('stay global under a status filter and a search, and only the name sort uses locale order', () => {
    expect(visibleWishlist(rows, { status: 'available' }).map((r) => r.rank)).toEqual([4, 5]);
    expect(visibleWishlist(rows, { query: '  NINTENDO 64 port ' }).map((r) => r.game.id)).toEqual(['b-dev', 'c-rel']);
    expect(visibleWishlist(rows, { sort: 'title' }).map((r) => r.game.title)).toEqual(['apple', 'Éclair', 'Mango', 'Zebra']);
    expect(visibleWishlist(rows, { sort: 'added' }).map((r) => r.addedAt)).toEqual([30, 20, 10, 0]);
  });

  test.each([
    ['3', 5, 3], [' 5 ', 5, 5], ['1', 5, 1], ['0', 5, null], ['1.5', 5, null], ['6', 5, null], ['', 5, null],
    ['-1', 5, null], ['2e0', 5, 2], ['abc', 5, null],
  ])('a typed priority of %j among %i gives %j', (text, count, rank) => {
    expect(typedRank(text, count)).toBe(rank);
  });

  test('an undone removal goes back to its rank, or just after the end of a shorter list', () => {
    expect(restoreRank(3, 4)).toBe(3);
    expect(restoreRank(5, 2)).toBe(3);
  });

  test('the added line shows the day or the local note', () => {
    expect(addedText(0)).toBe('Saved on this computer');
    expect(addedText(new Date(2026, 2, 4, 12).getTime())).toBe('Added 04/03/2026');
  });
});
