import { describe, expect, test } from 'vitest';
import { releaseExcerpt, releaseFeed, releaseSeenKey, searchFeed, startingScope, stripMarkdown } from './releaseFeed.js';

const games = [
  { id: 'lib', title: 'Bravo' },
  { id: 'fav', title: 'Alpha' },
  { id: 'hidden', title: 'Hidden' },
  { id: 'follow', title: 'Charlie' },
  { id: 'other', title: 'Delta' },
  { id: 'nocache', title: 'Echo' },
];
const release = (id, publishedAt, extra = {}) => ({ releaseId: id, tag: `v${id}`, name: '', publishedAt, assets: [], ...extra });

function state(games = {}) {
  return {
    entries: [{ gameId: 'lib' }],
    preferences: { games },
    releases: {
      lib: release(1, '2026-01-02T00:00:00Z'),
      fav: release(2, ''),
      hidden: release(3, '2026-03-01T00:00:00Z'),
      follow: release(4, '2026-01-02T00:00:00Z', { name: 'Winter Build' }),
      other: release(5, 'not a date'),
    },
  };
}

const ids = (items) => items.map((i) => i.game.id);

describe('releaseFeed', () => {
  const s = state({ fav: { favorite: true }, hidden: { hidden: true, followed: true }, follow: { followed: true } });

  test('scopes: hidden games only under following; undated releases last, ties by title', () => {
    expect(ids(releaseFeed(games, s, 'followed', false))).toEqual(['lib', 'follow', 'fav']);
    expect(ids(releaseFeed(games, s, 'following', false))).toEqual(['hidden', 'follow']);
    expect(ids(releaseFeed(games, s, 'all', false))).toEqual(['lib', 'follow', 'fav', 'other']);
  });

  test('a read mark holds until another managed package arrives', () => {
    const asset = { id: 9, sha256: 'aa', managed: true };
    const read = state({ lib: { seenRelease: '1:9:aa' } });
    read.releases.lib.assets = [{ id: 8, managed: false }, asset];
    expect(releaseFeed(games, read, 'followed', false)[0].unread).toBe(false);
    expect(ids(releaseFeed(games, read, 'followed', true))).toEqual([]);
    read.releases.lib.assets = [{ ...asset, sha256: 'bb' }];
    expect(releaseFeed(games, read, 'followed', true)[0].unread).toBe(true);
  });

  test.each([
    [release(7, '', { assets: [{ id: 3, sha256: 'ff', managed: true }] }), '7:3:ff'],
    [release(7, '', { assets: [{ id: 3, sha256: 'ff', managed: false }] }), '7:0:'],
    [undefined, ''],
  ])('seen key %#', (r, key) => {
    expect(releaseSeenKey(r)).toBe(key);
  });

  test('search reads title, tag and name', () => {
    const items = releaseFeed(games, s, 'all', false);
    expect(ids(searchFeed(items, '  WINTER '))).toEqual(['follow']);
    expect(ids(searchFeed(items, 'v5'))).toEqual(['other']);
    expect(searchFeed(items, '   ')).toHaveLength(4);
  });

  test.each([
    [{ entries: [], preferences: { games: {} } }, undefined, 'all'],
    [{ entries: [], preferences: { games: { a: { wishlist: true } } } }, undefined, 'followed'],
    [{ entries: [{ gameId: 'a' }], preferences: { games: {} } }, undefined, 'followed'],
    [{ entries: [{ gameId: 'a' }], preferences: { games: {} } }, 'all', 'all'],
  ])('starting scope %#', (st, initial, scope) => {
    expect(startingScope(st, initial)).toBe(scope);
  });
});

describe('excerpt', () => {
  test('markdown and markup become one plain line', () => {
    const body = [
      '## What’s new',
      '> Big **thanks** to `everyone`!',
      '![shot](https://x/y.png) See [the notes](https://x/n) <b>now</b>',
      '   ### _Fixes_',
      '* crash on start',
    ].join('\n');
    expect(stripMarkdown(body)).toBe('What’s new Big thanks to everyone! See the notes now Fixes crash on start');
  });

  test('340 characters show no ellipsis, 341 do even when stripping shortens the text', () => {
    expect(releaseExcerpt('a'.repeat(340))).toBe('a'.repeat(340));
    expect(releaseExcerpt(`**${'a'.repeat(339)}`)).toBe(`${'a'.repeat(339)}…`);
    expect(releaseExcerpt('b'.repeat(400))).toBe(`${'b'.repeat(340)}…`);
    // Code points, not UTF-16 units: an emoji is one character.
    expect(releaseExcerpt('😀'.repeat(340))).toBe('😀'.repeat(340));
  });

  test('empty notes', () => {
    expect(releaseExcerpt('')).toBe('No release notes were published for this build.');
    expect(releaseExcerpt('![only](a.png)')).toBe('No release notes were published for this build.');
  });
});
