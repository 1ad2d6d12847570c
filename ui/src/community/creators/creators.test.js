// The creators screen's snapshot rules and its picture replacement.
import { describe, expect, it } from 'vitest';
import { EMPTY_SNAPSHOT, nextSnapshot, readMarks, tabBadge, withUpdateRead } from './creatorsScreen.js';
import { withOwnArtwork } from './creatorRequest.js';

const shown = { ...EMPTY_SNAPSHOT, accountKey: 'a', items: [{ id: 1 }, { id: 2 }], tab: 'directory', nextCursor: '2' };

describe('the stored snapshot', () => {
  it.each([
    ['a further page of the same account joins the list', { tab: 'directory', after: '2', accountChanged: false }, [1, 2, 3]],
    ['a further page after an account change replaces it', { tab: 'directory', after: '2', accountChanged: true }, [2, 3]],
    ['a first page replaces it', { tab: 'directory', after: '', accountChanged: false }, [2, 3]],
    ['a page of another tab replaces it', { tab: 'following', after: '2', accountChanged: false }, [2, 3]],
  ])('%s', (_, options, ids) => {
    const next = nextSnapshot(shown, { accountKey: 'a', items: [{ id: 2 }, { id: 3 }], nextCursor: null }, options);
    expect(next.items.map((item) => item.id)).toEqual(ids);
    expect(next.tab).toBe(options.tab);
    expect(next.counts).toEqual({ unread: 0, invitations: 0, transfers: 0 });
  });

  it('marks one feed update read and counts it off once', () => {
    const feed = { ...EMPTY_SNAPSHOT, items: [{ id: 'u1', unread: true }, { id: 'u2', unread: true }], counts: { unread: 2 } };
    const once = withUpdateRead(feed, 'u1');
    expect(once.items.map((u) => u.unread)).toEqual([false, true]);
    expect(once.counts.unread).toBe(1);
    expect(withUpdateRead(once, 'u1')).toBe(once);
  });

  it('sends a read mark once per account and keeps it over a list fetched before it', () => {
    const marks = readMarks();
    expect([marks.mark('a', 'u1'), marks.mark('a', 'u1')]).toEqual([true, false]);
    const stale = { ...EMPTY_SNAPSHOT, items: [{ id: 'u1', unread: true }, { id: 'u2', unread: true }], counts: { unread: 2 } };
    const shown = marks.applyTo('a', stale);
    expect(shown.items.map((u) => u.unread)).toEqual([false, true]);
    expect(shown.counts.unread).toBe(1);
    // A failed mark may be sent again; another account starts with none.
    marks.unmark('a', 'u1');
    expect(marks.mark('a', 'u1')).toBe(true);
    expect(marks.applyTo('b', stale)).toBe(stale);
    expect(marks.mark('b', 'u1')).toBe(true);
  });

  it.each([
    ['feed', { unread: 4 }, 4],
    ['invitations', { invitations: 1, transfers: 2 }, 3],
    ['invitations', { invitations: -1, transfers: 'x' }, 0],
    ['directory', { unread: 4 }, 0],
  ])('badge of %s for %o is %s', (key, counts, expected) => {
    expect(tabBadge(key, counts)).toBe(expected);
  });
});

describe('project pictures', () => {
  it('takes our own artwork for storefront and project replies, and none for unknown ids', () => {
    const remote = 'https://community.marrowvista.games/media/zelda64.jpg';
    const storefront = withOwnArtwork('space', { storefront: { projects: [{ id: 'zelda64', thumbnail: remote }, { id: 'elsewhere', thumbnail: remote }] } });
    const [ours, unknown] = storefront.storefront.projects;
    expect(ours.thumbnail).toMatch(/^artwork\/.+\.webp$/);
    expect(unknown.thumbnail).toBe('');
    expect(withOwnArtwork('projects', { items: [{ id: 'elsewhere', thumbnail: remote }] }).items[0].thumbnail).toBe('');
    expect(withOwnArtwork('snapshot', { items: [{ id: 'zelda64', thumbnail: remote }] }).items[0].thumbnail).toBe(remote);
  });
});
