// The list rules of discussions and the text of a quoting reply.
import { describe, expect, it } from 'vitest';
import { mergeDirectoryPage, mergePosts, quoteText } from './forumRules.js';

describe('mergePosts', () => {
  it('lets incoming replies win and orders by time, then id', () => {
    const current = [
      { id: 'b', createdAt: '2026-01-02T00:00:00Z', body: 'old b' },
      { id: 'c', createdAt: '2026-01-03T00:00:00Z' },
    ];
    const incoming = [
      { id: 'b', createdAt: '2026-01-02T00:00:00Z', body: 'new b' },
      { id: 'a', createdAt: '2026-01-02T00:00:00Z' },
      { id: 'z', createdAt: '2026-01-01T00:00:00Z' },
    ];
    expect(mergePosts(current, incoming)).toEqual([
      { id: 'z', createdAt: '2026-01-01T00:00:00Z' },
      { id: 'a', createdAt: '2026-01-02T00:00:00Z' },
      { id: 'b', createdAt: '2026-01-02T00:00:00Z', body: 'new b' },
      { id: 'c', createdAt: '2026-01-03T00:00:00Z' },
    ]);
    expect(mergePosts(undefined, null)).toEqual([]);
  });
});

describe('directory paging', () => {
  it('keeps earlier rows and moves a row that comes again to its new place', () => {
    const rows = (...ids) => ids.map((id) => ({ id, v: ids.join('') }));
    const merged = mergeDirectoryPage(rows('a', 'b', 'c'), rows('b', 'd'));
    expect(merged.map((row) => row.id)).toEqual(['a', 'c', 'b', 'd']);
    expect(merged[2].v).toBe('bd');
    expect(mergeDirectoryPage(rows('a'), undefined).map((row) => row.id)).toEqual(['a']);
  });
});

describe('quoting a post', () => {
  it('quotes every line and marks a cut at 1,200 characters', () => {
    const body = `first\n${'x'.repeat(1494)}`;
    const text = quoteText({ author: { displayName: 'Ann' }, body });
    expect(text).toBe(`\n> Ann wrote:\n> first\n> ${'x'.repeat(1194)}\n> [excerpt]\n\n`);
  });
  it('quotes a short post whole', () => {
    expect(quoteText({ author: { displayName: 'Bo' }, body: 'a\nb' })).toBe('\n> Bo wrote:\n> a\n> b\n\n');
  });
});
