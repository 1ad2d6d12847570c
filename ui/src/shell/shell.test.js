import { describe, expect, it, vi } from 'vitest';

vi.mock('../generated/catalogue.js', () => ({ CATALOGUE: [{ id: 'zelda64', title: 'Zelda' }] }));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

const { applySnapshot, createEmptyState, isActiveJob, keepUnchanged, DEFAULT_SETTINGS } = await import('../data/state.js');
const { createLeaveGuardSlot } = await import('./leaveGuard.js');
const { rewriteSiteLink } = await import('./links.js');
const { readInitialView, SCREENS, viewFromStart, viewReducer } = await import('./navigation.js');
const { loadLazyModule } = await import('../view/lazy.js');

describe('state record', () => {
  it('keeps the previous release map when a reply carries none', () => {
    const previous = { ...createEmptyState(), releases: { a: { tag: 'v1' } } };
    expect(applySnapshot(previous, { entries: [], releases: null }).releases).toEqual({ a: { tag: 'v1' } });
    expect(applySnapshot(previous, { entries: [] }).releases).toEqual({ a: { tag: 'v1' } });
    expect(applySnapshot(previous, { entries: [], releases: { b: {} } }).releases).toEqual({ b: {} });
  });

  it('keeps each unchanged part of a new reply as the object it was', () => {
    const previous = applySnapshot(createEmptyState(), {
      ...createEmptyState(),
      entries: [{ gameId: 'b', title: 'B' }, { gameId: 'c', title: 'C' }],
      running: [{ gameId: 'b', seconds: 1 }],
    });
    const same = JSON.parse(JSON.stringify(previous));
    expect(applySnapshot(previous, same)).toBe(previous);

    // A game added before the others: each of those keeps its object though its place moved.
    const next = applySnapshot(previous, {
      ...same,
      entries: [{ gameId: 'a', title: 'A' }, ...same.entries],
      running: [{ gameId: 'b', seconds: 2 }],
    });
    expect(next.entries).not.toBe(previous.entries);
    expect(next.entries[1]).toBe(previous.entries[0]);
    expect(next.entries[2]).toBe(previous.entries[1]);
    expect(next.running[0]).not.toBe(previous.running[0]);
    expect(next.preferences).toBe(previous.preferences);
    expect(next.notifications).toBe(previous.notifications);
    expect(next).toEqual({ ...same, entries: [{ gameId: 'a', title: 'A' }, ...same.entries], running: [{ gameId: 'b', seconds: 2 }] });
  });

  it.each([
    ['a value', { a: 1 }, { a: 2 }],
    ['a key added', { a: 1 }, { a: 1, b: 1 }],
    ['a key gone', { a: 1, b: 1 }, { a: 1 }],
    ['the same keys in another order', { a: 1, b: 2 }, { b: 2, a: 1 }],
    ['a list item gone', { l: [1, 2] }, { l: [1] }],
    ['null for an object', { o: { x: 1 } }, { o: null }],
    ['a list for an object', { o: {} }, { o: [] }],
  ])('a change of %s gives a new object', (name, previous, next) => {
    const kept = keepUnchanged(previous, next);
    expect(kept).not.toBe(previous);
    expect(kept).toEqual(next);
    expect(Object.keys(kept)).toEqual(Object.keys(next));
  });

  it('starts with the default settings and empty lists', () => {
    const state = createEmptyState();
    expect(state.preferences.settings).toEqual(DEFAULT_SETTINGS);
    expect(DEFAULT_SETTINGS.homeShelves).toEqual(['recent', 'pinned', 'featured']);
    expect(state.notifications.enabled).toEqual({ downloads: true, updates: true, achievements: true });
    expect(state.preferences.discovery.includeDevelopment).toBe(true);
  });

  it.each([
    ['queued', true], ['scheduled', true], ['downloading', true], ['paused', true],
    ['complete', false], ['cancelled', false], ['failed', false],
  ])('a %s job is active: %s', (status, active) => {
    expect(isActiveJob({ status })).toBe(active);
  });
});

describe('leave guard', () => {
  it('runs actions at once without a guard and through the guard otherwise', () => {
    const slot = createLeaveGuardSlot();
    const action = vi.fn();
    slot.run(action);
    expect(action).toHaveBeenCalledTimes(1);
    let held = null;
    const remove = slot.register((next) => {
      held = next;
    });
    slot.run(action);
    expect(action).toHaveBeenCalledTimes(1);
    held();
    expect(action).toHaveBeenCalledTimes(2);
    remove();
    slot.run(action);
    expect(action).toHaveBeenCalledTimes(3);
  });

  it('a stale remover leaves a newer guard in place', () => {
    const slot = createLeaveGuardSlot();
    const removeFirst = slot.register(() => {});
    const second = vi.fn();
    slot.register(second);
    removeFirst();
    slot.run(() => {});
    expect(second).toHaveBeenCalledTimes(1);
  });
});

function clickOn(href, target) {
  const attrs = new Map([['href', href]]);
  if (target) attrs.set('target', target);
  const link = {
    tagName: 'A',
    getAttribute: (name) => (attrs.has(name) ? attrs.get(name) : null),
    setAttribute: (name, value) => attrs.set(name, value),
  };
  return { event: { composedPath: () => [{ tagName: 'SPAN' }, link] }, attrs };
}

describe('link rewriting', () => {
  const origin = 'https://community.marrowvista.games';
  it.each([
    ['/desktop-privacy', undefined, 'https://community.marrowvista.games/desktop-privacy', '_blank'],
    ['/game/zelda64', '_blank', 'https://community.marrowvista.games/game/zelda64', '_blank'],
    ['/game/zelda64', undefined, '/game/zelda64', undefined],
    ['//elsewhere.example/x', '_blank', '//elsewhere.example/x', '_blank'],
    ['/a\\b', '_blank', '/a\\b', '_blank'],
    ['https://github.com/x', '_blank', 'https://github.com/x', '_blank'],
    ['#content', undefined, '#content', undefined],
  ])('%s (target %s)', (href, target, expectedHref, expectedTarget) => {
    const { event, attrs } = clickOn(href, target);
    rewriteSiteLink(event, origin);
    expect(attrs.get('href')).toBe(expectedHref);
    expect(attrs.get('target')).toBe(expectedTarget);
  });

  it('ignores clicks outside links', () => {
    expect(rewriteSiteLink({ composedPath: () => [{ tagName: 'BUTTON' }] }, origin)).toBe(false);
  });
});

describe('first view from the address', () => {
  it.each([
    ['?screen=settings', 'settings', ''],
    ['?screen=unknown', 'home', ''],
    ['', 'home', ''],
    ['?screen=charts&game=zelda64', 'charts', 'zelda64'],
    ['?game=my-own-game', 'home', ''],
  ])('%s', (search, screen, game) => {
    const view = readInitialView(search);
    expect(view.screen).toBe(screen);
    expect(view.game).toBe(game);
  });

  it('hands the profile to both friends and messages and the collectibles tab defaults', () => {
    const view = readInitialView('?profile=ada-lovelace&project=openmw');
    expect(view).toMatchObject({ friendHandle: 'ada-lovelace', messageHandle: 'ada-lovelace', forumProject: 'openmw', collectibleTab: 'achievements' });
  });

  it('knows the 21 screens', () => {
    expect(SCREENS).toHaveLength(21);
    expect(new Set(SCREENS).size).toBe(21);
  });
});

describe('view reducer', () => {
  const shelf = viewFromStart({ screen: 'library', game: 'zelda64', panel: 'notes', query: 'zel', filter: 'managed',
    selecting: true, selectedIds: ['a'], collection: 'c1', forumProject: 'openmw', friendHandle: 'ada',
    messageHandle: 'ada' });

  it('starts from the first view with its defaults', () => {
    expect(viewFromStart({ screen: 'settings' })).toEqual({
      screen: 'settings', selected: '', panel: 'overview', query: '', filter: 'all', selectionMode: false,
      selectedIds: [], collection: '', forumProject: '', friendHandle: '', messageHandle: '', collectibleTab: 'achievements',
    });
    expect(viewFromStart({ collectibleTab: 'trade-history' }).collectibleTab).toBe('trade-history');
    expect(shelf).toMatchObject({ selected: 'zelda64', selectionMode: true, panel: 'notes' });
  });

  it.each([
    ['library', 'forumProject', 'openmw'],
    ['forums', 'forumProject', 'rocket'],
    ['friends', 'friendHandle', 'rocket'],
    ['messages', 'messageHandle', 'rocket'],
  ])('navigating to %s resets the shelf state and hands %s over', (screen, key, handle) => {
    const next = viewReducer(shelf, { type: 'navigated', screen, collection: '', handle: 'rocket' });
    expect(next).toMatchObject({ screen, collection: '', selected: '', query: '', filter: 'all', selectionMode: false,
      selectedIds: [], panel: 'notes', [key]: handle });
    const others = ['forumProject', 'friendHandle', 'messageHandle'].filter((name) => name !== key);
    for (const name of others) expect(next[name]).toBe(shelf[name]);
  });

  it('opens a collection, and a game page on a panel, and closes it', () => {
    expect(viewReducer(shelf, { type: 'navigated', screen: 'collection', collection: 'c2' }).collection).toBe('c2');
    const opened = viewReducer(viewFromStart({}), { type: 'game-opened', gameId: 'zelda64', panel: 'manage' });
    expect(opened).toMatchObject({ selected: 'zelda64', panel: 'manage', screen: 'home' });
    expect(viewReducer(opened, { type: 'game-closed' })).toMatchObject({ selected: '', panel: 'manage' });
    const closed = viewFromStart({});
    expect(viewReducer(closed, { type: 'game-closed' })).toBe(closed);
  });

  it.each([
    ['home', 'discover'], ['charts', 'discover'], ['notifications', 'discover'],
    ['friends', 'friends'], ['library', 'library'], ['wishlist', 'wishlist'],
  ])('a search on %s shows %s, empties the selection and closes the game page', (screen, shown) => {
    const next = viewReducer({ ...shelf, screen }, { type: 'searched', query: 'mario' });
    expect(next).toMatchObject({ screen: shown, query: 'mario', selectedIds: [], selected: '', filter: 'managed',
      collection: 'c1' });
  });

  it('sets one field as given or from its current value, and refuses unknown fields and actions', () => {
    const chosen = viewReducer(shelf, { type: 'changed', key: 'selectedIds', value: (ids) => [...ids, 'b'] });
    expect(chosen.selectedIds).toEqual(['a', 'b']);
    expect(viewReducer(shelf, { type: 'changed', key: 'filter', value: 'released' })).toMatchObject({
      filter: 'released', selectedIds: ['a'], screen: 'library' });
    expect(viewReducer(shelf, { type: 'changed', key: 'filter', value: 'managed' })).toBe(shelf);
    expect(() => viewReducer(shelf, { type: 'changed', key: 'dialog', value: null })).toThrow('Unknown view field: dialog');
    expect(() => viewReducer(shelf, { type: 'jumped' })).toThrow('Unknown view action: jumped');
  });
});

describe('lazy modules', () => {
  it('loads each dependency once and before the module', async () => {
    const order = [];
    const sheet = vi.fn(async () => order.push('sheet'));
    const first = vi.fn(async () => {
      order.push('first');
      return { A: 1 };
    });
    const second = vi.fn(async () => ({ B: 2 }));
    expect(await loadLazyModule(first, [sheet])).toEqual({ A: 1 });
    expect(await loadLazyModule(second, [sheet])).toEqual({ B: 2 });
    expect(await loadLazyModule(first, [sheet])).toEqual({ A: 1 });
    expect(sheet).toHaveBeenCalledTimes(1);
    expect(first).toHaveBeenCalledTimes(1);
    expect(order).toEqual(['sheet', 'first']);
  });

  it('fails when a style sheet fails, and tries again next time', async () => {
    let fail = true;
    const sheet = async () => {
      if (fail) throw new Error('sheet');
    };
    const load = async () => ({ ok: true });
    await expect(loadLazyModule(load, [sheet])).rejects.toThrow('sheet');
    fail = false;
    await expect(loadLazyModule(load, [sheet])).resolves.toEqual({ ok: true });
  });
});
