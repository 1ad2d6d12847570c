import { describe, expect, it, vi } from 'vitest';

vi.mock('../generated/catalogue.js', () => ({ CATALOGUE: [] }));
vi.mock('../generated/registry.js', () => ({
  INSTALLER_REGISTRY: { managed: { mode: 'engine', notes: '', recipe: { setup: '' } } },
}));

const preview = await import('./preview.js');
const { createEmptyState } = await import('../data/state.js');
const { parseTagList, fnv1a32, rankDiscoveryCandidates } = await import('../data/index.js');
const { createArrivalPicker, MASCOT_SCENES, ARRIVAL_KEY } = await import('../mascot/scenes.js');

function memoryStorage(initial = {}) {
  const data = new Map(Object.entries(initial));
  return {
    getItem: (key) => (data.has(key) ? data.get(key) : null),
    setItem: (key, value) => data.set(key, String(value)),
    data,
  };
}

const notice = (extra = {}) => ({
  id: 'n1', category: 'downloads', gameId: 'a', title: 'Done', message: 'Installed.', createdAt: 1, readAt: 0, ...extra,
});

describe('stored preview records', () => {
  it('lays a version 1 preferences record over the defaults, settings key by key', () => {
    const storage = memoryStorage({
      [preview.PREVIEW_KEY]: JSON.stringify({ version: 1, games: { a: { favorite: true } }, settings: { sort: 'recent' } }),
    });
    const state = preview.loadPreviewState(createEmptyState(), storage);
    expect(state.preferences.games.a.favorite).toBe(true);
    expect(state.preferences.settings.sort).toBe('recent');
    expect(state.preferences.settings.density).toBe('comfortable');
  });

  it.each([
    ['version 2', JSON.stringify({ version: 2, games: { a: { favorite: true } } })],
    ['broken text', '{"version":1,'],
  ])('ignores a preferences record with %s', (_name, text) => {
    const state = preview.loadPreviewState(createEmptyState(), memoryStorage({ [preview.PREVIEW_KEY]: text }));
    expect(state.preferences).toEqual(createEmptyState().preferences);
  });

  it('accepts a valid notification history and merges its categories', () => {
    const storage = memoryStorage({
      [preview.PREVIEW_NOTIFICATIONS_KEY]: JSON.stringify({ version: 1, items: [notice()], enabled: { updates: false } }),
    });
    const { notifications } = preview.loadPreviewState(createEmptyState(), storage);
    expect(notifications.items).toHaveLength(1);
    expect(notifications.enabled).toEqual({ downloads: true, updates: false, achievements: true });
  });

  it.each([
    ['201 items', Array.from({ length: 201 }, (_, i) => notice({ id: `n${i}` }))],
    ['a news item', [notice(), notice({ id: 'n2', category: 'news' })]],
    ['a missing read time', [notice({ readAt: undefined })]],
  ])('ignores a notification history with %s', (_name, items) => {
    const storage = memoryStorage({ [preview.PREVIEW_NOTIFICATIONS_KEY]: JSON.stringify({ version: 1, items }) });
    expect(preview.loadPreviewState(createEmptyState(), storage).notifications.items).toEqual([]);
  });

  it('treats unreadable storage as empty', () => {
    const storage = { getItem: () => { throw new Error('denied'); } };
    expect(preview.loadPreviewState(createEmptyState(), storage)).toEqual(createEmptyState());
  });
});

function stateWith(preferences) {
  const state = createEmptyState();
  state.preferences = { ...state.preferences, ...preferences };
  return state;
}

describe('wishlist order in the preview', () => {
  const wish = (state, id, wishlist, now = 100) => {
    const record = preview.mergeGamePreferences(state, id, { wishlist }, now);
    state.preferences = preview.previewSetGamePreferences(state.preferences, id, record);
    return state;
  };

  it('appends a new wish at the end and stamps its time once', () => {
    const state = stateWith({});
    wish(state, 'a', true, 10);
    wish(state, 'b', true, 20);
    expect(state.preferences.wishlistOrder).toEqual(['a', 'b']);
    expect(state.preferences.games.b.wishlistAddedAt).toBe(20);
    const notes = preview.mergeGamePreferences(state, 'a', { notes: 'later' }, 30);
    state.preferences = preview.previewSetGamePreferences(state.preferences, 'a', notes);
    expect(state.preferences.wishlistOrder).toEqual(['a', 'b']);
    expect(state.preferences.games.a.wishlistAddedAt).toBe(10);
  });

  it('puts an un-wished and re-wished game at the end again', () => {
    const state = stateWith({});
    ['a', 'b', 'c'].forEach((id) => wish(state, id, true));
    wish(state, 'a', false);
    wish(state, 'a', true);
    expect(state.preferences.wishlistOrder).toEqual(['b', 'c', 'a']);
  });

  it.each([
    ['b', 1, ['b', 'a', 'c']],
    ['a', 3, ['b', 'c', 'a']],
  ])('ranks %s at %s', (id, rank, order) => {
    const state = stateWith({});
    ['a', 'b', 'c'].forEach((g) => wish(state, g, true));
    expect(preview.previewRankWishlist(state.preferences, id, rank).wishlistOrder).toEqual(order);
  });

  // As the core: a rank outside the wishlist, or a game no longer on it, is refused.
  it.each([['a', 4], ['a', 0], ['a', 1.5], ['z', 1]])('refuses to rank %s at %s', (id, rank) => {
    const state = stateWith({});
    ['a', 'b', 'c'].forEach((g) => wish(state, g, true));
    expect(preview.previewRankWishlist(state.preferences, id, rank)).toBeNull();
    expect(preview.WISHLIST_RANK_REFUSAL).toBe('Choose a wishlisted game and a rank within your wishlist.');
  });

  it('restores a removed wish at its former rank, or at the end', () => {
    const state = stateWith({});
    ['a', 'b', 'c'].forEach((g) => wish(state, g, true));
    wish(state, 'b', false);
    expect(preview.previewRestoreWishlist(state, 'b', 7, 2).wishlistOrder).toEqual(['a', 'b', 'c']);
    expect(preview.previewRestoreWishlist(state, 'b', 7, 9).wishlistOrder).toEqual(['a', 'c', 'b']);
    expect(preview.previewRestoreWishlist(state, 'b', 7, 2).games.b.wishlistAddedAt).toBe(7);
  });
});

describe('collections and bulk edits in the preview', () => {
  it('deleting a collection removes it from shelves, the list and every game', () => {
    const prefs = stateWith({
      collections: [{ id: 'c1', name: 'One', color: 'mint', rules: null }],
      games: { a: { collections: ['c1', 'c2'] } },
    }).preferences;
    prefs.settings = { ...prefs.settings, homeShelves: ['recent', 'c1'] };
    const next = preview.previewDeleteCollection(prefs, 'c1');
    expect(next.settings.homeShelves).toEqual(['recent']);
    expect(next.collections).toEqual([]);
    expect(next.games.a.collections).toEqual(['c2']);
  });

  it('saves a new collection with a time-based id and replaces an edited one in place', () => {
    const prefs = stateWith({}).preferences;
    const { preferences, collection } = preview.previewSaveCollection(prefs, { name: '  Couch  ', color: 'rose' }, 42);
    expect(collection).toEqual({ id: 'collection-42', name: 'Couch', color: 'rose', rules: null });
    const edited = preview.previewSaveCollection(preferences, { id: 'collection-42', name: 'Sofa', color: 'blue' }, 50);
    expect(edited.preferences.collections).toEqual([{ id: 'collection-42', name: 'Sofa', color: 'blue', rules: null }]);
  });

  it.each([
    ['favorite', 'true', (g) => g.favorite, true],
    ['wishlist', 'false', (g) => g.wishlist, false],
    ['backlog', 'playing', (g) => g.backlog, 'playing'],
    ['collection', 'c1', (g) => g.collections, ['c1']],
    ['tag', ' co-op ', (g) => g.tags, ['Retro', 'co-op']],
  ])('bulk %s', (action, value, read, expected) => {
    const state = stateWith({ games: { a: { tags: ['Retro'], collections: ['c1'] } } });
    const result = preview.previewBulkEdit(state, ['a', 'b'], action, value);
    expect(result.count).toBe(2);
    expect(read(result.preferences.games.a)).toEqual(expected);
  });

  it.each([
    ['blank', '   '],
    ['too long', 'x'.repeat(25)],
  ])('a %s bulk tag changes nothing', (_name, value) => {
    expect(preview.previewBulkEdit(stateWith({}), ['a'], 'tag', value)).toBe(null);
  });

  it('a bulk tag that would give a game a 13th tag changes nothing', () => {
    const tags = Array.from({ length: 12 }, (_, i) => `t${i}`);
    expect(preview.previewBulkEdit(stateWith({ games: { a: { tags } } }), ['a'], 'tag', 'new')).toBe(null);
    expect(preview.previewBulkEdit(stateWith({ games: { a: { tags } } }), ['a'], 'tag', 'T3')).not.toBe(null);
  });
});

describe('discovery in the preview', () => {
  const games = ['a', 'b', 'c', 'd', 'managed'].map((id) => ({ id, title: id, status: id === 'd' ? 'development' : 'available', genre: 'Action', original: 'PC' }));
  const now = new Date(2026, 10, 3, 12).getTime();

  it('hashes with FNV-1a', () => {
    expect(fnv1a32('')).toBe(2166136261);
    expect(fnv1a32('a')).toBe(0xe40c292c);
  });

  it('ranks recipes and released projects first', () => {
    expect(rankDiscoveryCandidates(games, createEmptyState())[0].id).toBe('managed');
    expect(rankDiscoveryCandidates(games, createEmptyState()).at(-1).id).toBe('d');
  });

  it('starts a queue, walks it and refuses steps outside it', () => {
    let state = createEmptyState();
    const step = (action) => {
      const result = preview.previewDiscoveryAction(games, state, action, now);
      if (result.preferences) state = { ...state, preferences: result.preferences };
      return result.refusal;
    };
    expect(step('back')).toBe('You are at the beginning of this queue.');
    expect(step('start')).toBe(undefined);
    expect(state.preferences.discovery).toMatchObject({ cursor: 0, batch: 1, startedAt: now });
    expect(state.preferences.discovery.queue).toHaveLength(5);
    expect(step('start')).toBe('Finish your current queue before starting another.');
    for (let i = 0; i < 5; i += 1) expect(step('next')).toBe(undefined);
    expect(step('next')).toBe('This discovery queue is complete.');
    expect(state.preferences.discovery.visited).toHaveLength(5);
    expect(step('start')).toBe('No unseen projects match your preferences.');
    expect(step('clear-history')).toBe(undefined);
    expect(state.preferences.discovery).toMatchObject({ queue: [], visited: [], cursor: 0, batch: 1 });
    expect(step('shuffle')).toBe('Unknown discovery action.');
  });

  it('uses a different salt for the second batch of the day', () => {
    const first = rankDiscoveryCandidates(games, createEmptyState(), '2026-11-03:1').map((g) => g.id);
    const second = rankDiscoveryCandidates(games, createEmptyState(), '2026-11-03:2').map((g) => g.id);
    expect(first[0]).toBe('managed');
    expect(second[0]).toBe('managed');
    expect(first.join()).not.toBe(second.join());
  });
});

describe('notifications in the preview', () => {
  const history = { version: 1, items: [notice(), notice({ id: 'n2', readAt: 5 })], enabled: { downloads: true } };
  it.each([
    [{ action: 'read-all' }, (h) => h.items.map((n) => n.readAt), [9, 5]],
    [{ action: 'read', id: 'n1' }, (h) => h.items[0].readAt, 9],
    [{ action: 'unread', id: 'n2' }, (h) => h.items[1].readAt, 0],
    [{ action: 'dismiss', id: 'n1' }, (h) => h.items.map((n) => n.id), ['n2']],
    [{ action: 'category', category: 'downloads', enabled: false }, (h) => h.enabled.downloads, false],
  ])('%o', (args, read, expected) => {
    expect(read(preview.previewNotificationAction(history, args, 9))).toEqual(expected);
  });
});

describe('parseTagList', () => {
  it.each([
    ['a, b ,, c', ['a', 'b', 'c']],
    ['Coop, coop, COOP', ['COOP']],
    ['x, Y, y, x', ['x', 'y']],
    ['', []],
  ])('%s', (text, tags) => {
    expect(parseTagList(text)).toEqual(tags);
  });
});

describe('arrival picker', () => {
  it('rotates through every scene and keeps the rotation in storage', () => {
    const storage = memoryStorage();
    const pick = createArrivalPicker(() => storage);
    const seen = Array.from({ length: 10 }, (_, i) => pick(`key-${i}`).id);
    expect(seen).toEqual(MASCOT_SCENES.map((scene) => scene.id));
    expect(storage.data.get(ARRIVAL_KEY)).toBe('0');
  });

  it('returns the same scene for the same key without advancing', () => {
    const storage = memoryStorage({ [ARRIVAL_KEY]: '4' });
    const pick = createArrivalPicker(() => storage);
    expect(pick('home').id).toBe('twirl');
    expect(pick('home').id).toBe('twirl');
    expect(storage.data.get(ARRIVAL_KEY)).toBe('5');
  });

  it('ignores a stored value of two digits', () => {
    const pick = createArrivalPicker(() => memoryStorage({ [ARRIVAL_KEY]: '12' }));
    expect(pick('home').id).toBe('wave');
  });
});
