import { describe, expect, it, vi } from 'vitest';

vi.mock('../generated/catalogue.js', () => ({ CATALOGUE: [] }));
vi.mock('../generated/registry.js', () => ({
  INSTALLER_REGISTRY: {
    engine: { mode: 'engine', notes: '', recipe: { setup: '' } },
    jak: { mode: 'engine', notes: '', recipe: { setup: 'jak1' } },
    wizard: { mode: 'setup', notes: '', recipe: { setup: '' } },
    plain: { mode: 'manual', notes: 'Bring it yourself.' },
  },
}));

const data = await import('./index.js');
const {
  formatPlaytime, formatBytes, minutesToClock, clockToMinutes, filterGames, matchesCollectionRules,
  emptyCollectionRules, withLocalGames, gamePreferences, primaryGameAction, hasManagedUpdate,
  lacksManagedPackage, assetDownloadBytes, supportFor, MANAGED_GAME_IDS, ENGINE_GAME_IDS, SETUP_GAME_IDS,
} = data;

const game = (id, extra = {}) => ({
  id, title: id[0].toUpperCase() + id.slice(1), status: 'available', kind: 'Source port',
  original: 'PC', genre: 'Action', developer: 'Team', ...extra,
});

function makeState({ games = {}, activity = {}, entries = [], collections = [], sort = 'title' } = {}) {
  return { entries, preferences: { games, activity, collections, settings: { sort } } };
}

describe('formatting', () => {
  it.each([
    [0, 'Not played'], [undefined, 'Not played'], [1, '< 1 min'], [59, '< 1 min'], [60, '1 min'],
    [3599, '59 min'], [3600, '1.0 hrs'], [7560, '2.1 hrs'],
  ])('formatPlaytime(%s) is %s', (seconds, text) => {
    expect(formatPlaytime(seconds)).toBe(text);
  });

  it.each([
    [0, '0 B'], [1023, '1023 B'], [1024, '1.0 KB'], [1536, '1.5 KB'], [1048575, '1024.0 KB'],
    [1048576, '1.0 MB'], [1073741823, '1024.0 MB'], [1073741824, '1.00 GB'], [5 * 1024 ** 3 + 1024 ** 3 / 4, '5.25 GB'],
  ])('formatBytes(%s) is %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each([[0, '00:00'], [360, '06:00'], [1439, '23:59'], [75, '01:15']])('minutesToClock(%s) is %s', (m, t) => {
    expect(minutesToClock(m)).toBe(t);
    expect(clockToMinutes(t)).toBe(m);
  });
});

describe('derived id lists and support', () => {
  it('counts recipes per mode', () => {
    expect(MANAGED_GAME_IDS).toEqual(['engine', 'jak', 'wizard']);
    expect(ENGINE_GAME_IDS).toEqual(['engine', 'jak']);
    expect(SETUP_GAME_IDS).toEqual(['wizard']);
  });

  it('falls back to manual support for an unknown id', () => {
    expect(supportFor('plain').notes).toBe('Bring it yourself.');
    expect(supportFor('mine')).toEqual({
      mode: 'manual',
      notes: 'This is your own executable. Its installation is managed outside lanternoak.',
    });
  });
});

describe('gamePreferences and withLocalGames', () => {
  it('overlays stored fields on the page defaults', () => {
    const state = makeState({ games: { a: { favorite: true, tags: ['coop'] } } });
    const prefs = gamePreferences(state, 'a');
    expect(prefs.favorite).toBe(true);
    expect(prefs.tags).toEqual(['coop']);
    expect(prefs.wishlist).toBe(false);
    expect(prefs.cover).toBe(null);
    expect(gamePreferences(state, 'b').collections).toEqual([]);
  });

  it('appends each own executable once after the catalogue rows', () => {
    const catalogue = [game('alpha'), game('beta')];
    const state = makeState({
      entries: [{ gameId: 'beta', title: 'Beta' }, { gameId: 'my-game', title: 'My Game' }],
    });
    const rows = withLocalGames(catalogue, state);
    expect(rows.map((r) => r.id)).toEqual(['alpha', 'beta', 'my-game']);
    expect(rows[2]).toEqual({
      id: 'my-game', title: 'My Game', kind: 'Your game', original: 'Windows PC', status: 'available',
      description: 'A game you added to this computer.',
      requirements: 'Follow the game developer’s setup instructions.', custom: true,
    });
    expect(rows[2].genre).toBeUndefined();
  });
});

describe('matchesCollectionRules', () => {
  const row = game('alpha', { original: 'NES', kind: 'Static recompilation' });
  const state = makeState({
    games: { alpha: { favorite: true, backlog: 'playing', tags: ['Co-op', 'retro'] } },
    activity: { alpha: { launches: 2 } },
    entries: [{ gameId: 'alpha', title: 'Alpha' }],
  });
  it.each([
    ['no rule set', {}, true],
    ['installed', { installed: true }, true],
    ['favourite', { favorite: true }, true],
    ['unplayed fails after launches', { unplayed: true }, false],
    ['platform equal', { platform: 'NES' }, true],
    ['platform differs', { platform: 'PC' }, false],
    ['kind differs', { kind: 'Source port' }, false],
    ['backlog equal', { backlog: 'playing' }, true],
    ['backlog differs', { backlog: 'completed' }, false],
    ['tag ignoring case', { tag: 'co-op' }, true],
    ['unknown tag', { tag: 'solo' }, false],
    ['every rule must hold', { favorite: true, platform: 'NES', tag: 'solo' }, false],
  ])('%s', (_name, rules, expected) => {
    expect(matchesCollectionRules(row, state, { ...emptyCollectionRules(), ...rules })).toBe(expected);
  });

  it('treats a game without a library entry as not installed and unplayed', () => {
    const other = game('beta');
    expect(matchesCollectionRules(other, state, { installed: true })).toBe(false);
    expect(matchesCollectionRules(other, state, { unplayed: true })).toBe(true);
  });
});

describe('filterGames', () => {
  const rows = [
    game('alpha', { genre: 'Platformer' }),
    game('beta', { status: 'experimental', developer: 'Harbour' }),
    game('gamma', { original: 'NES' }),
    game('delta'),
    game('engine', { title: 'Zeta engine' }),
  ];
  const state = makeState({
    games: {
      alpha: { favorite: true, collections: ['c-manual'], tags: ['speedrun'] },
      beta: { hidden: true },
      gamma: { ignored: true, wishlist: true },
      delta: { pinned: true },
    },
    activity: { alpha: { launches: 1, lastPlayed: 10, totalSeconds: 50 }, delta: { lastPlayed: 30, totalSeconds: 5 } },
    entries: [{ gameId: 'alpha', addedAt: 5 }, { gameId: 'engine', addedAt: 9 }],
    collections: [
      { id: 'c-manual', name: 'Manual', color: 'mint', rules: null },
      { id: 'c-smart', name: 'Smart', color: 'mint', rules: { ...emptyCollectionRules(), installed: true } },
      { id: 'c-open', name: 'Open', color: 'mint', rules: emptyCollectionRules() },
    ],
  });
  const ids = (options) => filterGames(rows, state, options).map((g) => g.id);

  it.each([
    ['discover hides hidden and ignored games', { screen: 'discover' }, ['delta', 'alpha', 'engine']],
    ['a search finds an ignored project', { screen: 'discover', query: ' NES ' }, ['gamma']],
    ['a blank search keeps ignored projects out', { screen: 'discover', query: '   ' }, ['delta', 'alpha', 'engine']],
    ['the hidden screen shows only hidden games', { screen: 'hidden' }, ['beta']],
    ['library needs an entry', { screen: 'library' }, ['alpha', 'engine']],
    ['wishlist', { screen: 'wishlist' }, ['gamma']],
    ['favourites', { screen: 'favorites' }, ['alpha']],
    ['manual collection membership', { screen: 'collection', collection: 'c-manual' }, ['alpha']],
    ['smart collection rules', { screen: 'collection', collection: 'c-smart' }, ['alpha', 'engine']],
    ['smart collection without rules matches all', { screen: 'collection', collection: 'c-open' }, ['delta', 'alpha', 'gamma', 'engine']],
    ['unknown collection falls back to manual membership', { screen: 'collection', collection: 'c-gone' }, []],
    ['installed filter', { screen: 'collection', filter: 'installed' }, ['alpha', 'engine']],
    ['managed filter', { screen: 'collection', filter: 'managed' }, ['engine']],
    ['unplayed filter', { screen: 'collection', filter: 'unplayed' }, ['delta', 'gamma', 'engine']],
    ['released filter', { screen: 'hidden', filter: 'released' }, []],
    ['query matches tags and genre', { screen: 'discover', query: 'SPEEDRUN' }, ['alpha']],
    ['query matches developer', { screen: 'hidden', query: 'harb' }, ['beta']],
    ['sort recent', { screen: 'collection', sort: 'recent' }, ['delta', 'alpha', 'gamma', 'engine']],
    ['sort playtime', { screen: 'collection', sort: 'playtime' }, ['alpha', 'delta', 'gamma', 'engine']],
    ['sort added', { screen: 'collection', sort: 'added' }, ['engine', 'alpha', 'delta', 'gamma']],
  ])('%s', (_name, options, expected) => {
    expect(ids(options)).toEqual(expected);
  });

  it('sorts by the stored setting when no sort is given', () => {
    const recent = makeState({ activity: { gamma: { lastPlayed: 99 } }, sort: 'recent' });
    expect(filterGames(rows, recent, { screen: 'collection' }).map((g) => g.id)[0]).toBe('gamma');
  });

  // A poll that moved a job or a running game's second lists nothing anew; one that moved what a
  // list reads lists it anew, and says what moved.
  it.each([
    ['a job and a running game moved', true, 'favorites',
      (s) => ({ ...s, downloads: [{ id: 'j' }], running: [{ gameId: 'alpha' }] })],
    ['the same options again', true, 'library', (s) => s],
    ['a favourite set', false, 'favorites', (s) => ({ ...s, preferences: { ...s.preferences,
      games: { ...s.preferences.games, delta: { pinned: true, favorite: true } } } })],
    ['an entry gone', false, 'library', (s) => ({ ...s, entries: s.entries.slice(1) })],
  ])('after %s gives the same list: %s', (_name, same, screen, move) => {
    const before = filterGames(rows, state, { screen });
    const after = filterGames(rows, move(state), { screen });
    expect(after === before).toBe(same);
    if (!same) expect(after.map((g) => g.id)).not.toEqual(before.map((g) => g.id));
  });
});

describe('primaryGameAction', () => {
  it.each([
    ['setup project', 'wizard', { managed: true, dataPrepared: false }, ['Open setup', 'settings', 'launch']],
    ['unprepared data', 'jak', { managed: true, dataPrepared: false }, ['Prepare', 'folder', 'details']],
    ['prepared data', 'jak', { managed: true, dataPrepared: true }, ['Play', 'play', 'launch']],
    ['own executable of a setup project', 'wizard', { managed: false }, ['Play', 'play', 'launch']],
    ['unmanaged entry of a data project', 'jak', { dataPrepared: false }, ['Play', 'play', 'launch']],
    ['no entry', 'engine', undefined, ['Play', 'play', 'launch']],
  ])('%s', (_name, id, entry, [label, icon, action]) => {
    expect(primaryGameAction(id, entry)).toEqual({ label, icon, action });
  });
});

describe('managed updates', () => {
  const entry = { managed: true, releaseId: 7, assetId: 70, packageSha256: 'aa', dependencySha256: null };
  const asset = (id, sha256, extra = {}) => ({ id, sha256, managed: true, dependency: null, ...extra });
  const release = (assets, releaseId = 7) => ({ releaseId, assets });
  it.each([
    ['same release and asset', release([asset(70, 'aa')]), false],
    ['new release id', release([asset(70, 'aa')], 8), true],
    ['other asset id', release([asset(71, 'aa')]), true],
    ['other package digest', release([asset(70, 'bb')]), true],
    ['new dependency', release([asset(70, 'aa', { dependency: { sha256: 'dd', bytes: 5 } })]), true],
    ['two managed assets, one matching', release([asset(70, 'aa'), asset(72, 'cc')]), true],
    ['no managed asset', release([{ ...asset(90, 'zz'), managed: false }]), false],
  ])('%s', (_name, rel, expected) => {
    expect(hasManagedUpdate(entry, rel)).toBe(expected);
  });

  it('needs a managed entry and a release', () => {
    expect(hasManagedUpdate({ ...entry, managed: false }, release([asset(71, 'aa')]))).toBe(false);
    expect(hasManagedUpdate(entry, null)).toBe(false);
  });

  it.each([
    ['managed package offered', release([asset(70, 'aa')]), false],
    ['installed release still listing the asset', release([{ ...asset(70, 'aa'), managed: false }]), false],
    ['newer release without a package', release([{ ...asset(99, 'aa'), managed: false }], 8), true],
  ])('lacksManagedPackage: %s', (_name, rel, expected) => {
    expect(lacksManagedPackage(entry, rel)).toBe(expected);
  });

  it('adds the dependency bytes to the download size', () => {
    expect(assetDownloadBytes({ size: 100, dependency: { bytes: 20 } })).toBe(120);
    expect(assetDownloadBytes({})).toBe(0);
  });
});
