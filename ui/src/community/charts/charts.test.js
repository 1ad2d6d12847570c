import { describe, expect, it } from 'vitest';
import {
  DEFAULT_CHART_SELECTION, chartIdentity, chartRequestParams, chartShareQuery, parseChartSelection,
} from './chartSelection.js';
import { compareText, rankChartRows, rankWithComparison } from './chartRanking.js';
import {
  chartFilterHash, decodeChartCursor, encodeChartCursor, filtersOfParams, pageChartReply,
} from './chartPaging.js';

const SNAPSHOT = '00000000-0000-4000-8000-000000000042';
const OTHER_SNAPSHOT = '00000000-0000-4000-8000-000000000041';

const project = (id, extra = {}) => ({
  id, title: `Title ${id}`, subtitle: '', author: 'maker', genre: 'Platformer', category: 'Games',
  platforms: ['PC'], status: 'available', url: `/game/${id}`, thumbnail: '', repo: '', requirements: '', ...extra,
});
const interestRow = (id, interest, extra) => ({ project: project(id, extra), interest, releases: [], source: {} });
const interestDocument = (rows, day = '2026-11-02') => ({
  kind: 'interest', period: '7d', day, window: { from: '2026-10-26T00:00:00Z', to: `${day}T00:00:00Z` }, rows,
});
const reply = (document, extra = {}) => ({
  available: true,
  snapshot: { id: SNAPSHOT, kind: document.kind, period: document.period, day: document.day, publishedAt: `${document.day}T00:05:00Z` },
  document, previousDocument: null, comparison: null, transport: { mode: 'online' }, ...extra,
});
const PARAMS = { kind: 'interest', period: '7d', platform: 'PC', category: 'All', genre: 'All' };

describe('chart selection', () => {
  it('reads a start address, cutting and trimming the search and the genre', () => {
    const find = ` ${'m'.repeat(98)} ${'x'.repeat(50)}`;
    expect(parseChartSelection(`?chart=releases&previews=1&find=${encodeURIComponent(find)}&genre=${'g'.repeat(90)}`))
      .toEqual({ ...DEFAULT_CHART_SELECTION, kind: 'releases', includePrereleases: true, query: 'm'.repeat(98), genre: 'g'.repeat(80) });
    expect(parseChartSelection('?chart=interest&previews=1').includePrereleases).toBe(false);
    expect(parseChartSelection('?chart=top&period=1y&platform=Switch&category=Music&snapshot=s&page=c', 'PS5'))
      .toEqual({ ...DEFAULT_CHART_SELECTION, platform: 'PS5', snapshot: 's', after: 'c' });
  });

  it('orders request parameters and the share query, which reads back to the selection', () => {
    const pinned = { ...DEFAULT_CHART_SELECTION, snapshot: SNAPSHOT };
    expect(chartShareQuery(pinned)).toBe(`period=7d&platform=PC&category=All&genre=All&snapshot=${SNAPSHOT}&chart=interest`);
    const full = { ...pinned, kind: 'releases', includePrereleases: true, query: 'sonic cd', after: 'abc' };
    expect(Object.keys(chartRequestParams(full))).toEqual(['kind', 'period', 'platform', 'category', 'genre', 'q', 'previews', 'snapshot', 'after']);
    expect(chartShareQuery(full)).toBe(`period=7d&platform=PC&category=All&genre=All&previews=1&snapshot=${SNAPSHOT}&chart=releases&find=sonic+cd&page=abc`);
    expect(parseChartSelection(`?${chartShareQuery(full)}`)).toEqual(full);
    expect(chartIdentity({ ...DEFAULT_CHART_SELECTION, includePrereleases: true })).toBe(chartIdentity(DEFAULT_CHART_SELECTION));
  });
});

describe('ranking', () => {
  it('compares texts by code units', () => {
    expect([compareText('A', 'a'), compareText('a', 'A'), compareText('b', 'b'), compareText('\uffff', '\u{1f600}')]).toEqual([-1, 1, 0, 1]);
  });

  it('ranks interest highest first, equal interest by id, and leaves out what the filters or a zero exclude', () => {
    const document = interestDocument([
      interestRow('a', 5), interestRow('A', 5), interestRow('top', 9), interestRow('none', 0),
      interestRow('ps5', 50, { platforms: ['PS5'] }), interestRow('tool', 50, { category: 'Tools' }),
    ]);
    expect(rankChartRows(document, {}).map((i) => [i.project.id, i.rank])).toEqual([['tool', 1], ['top', 2], ['A', 3], ['a', 4]]);
    expect(rankChartRows(document, { category: 'Games', platform: 'PS5' }).map((i) => i.project.id)).toEqual(['ps5']);
  });

  it('finds a project by title, author or subtitle, in any case', () => {
    const document = interestDocument([
      interestRow('one', 3, { title: 'Sonic CD' }), interestRow('two', 2, { author: 'RSDKModding' }),
      interestRow('three', 1, { subtitle: 'A SONIC remaster' }), interestRow('four', 4),
    ]);
    expect(rankChartRows(document, { query: '  SONIC ' }).map((i) => i.project.id)).toEqual(['one', 'three']);
    expect(rankChartRows(document, { query: 'rsdk' }).map((i) => i.project.id)).toEqual(['two']);
  });

  it('chooses the first allowed release inside the window', () => {
    const release = (tag, publishedAt, prerelease = false) => ({ tag, url: `https://example.org/${tag}`, publishedAt, prerelease });
    const document = {
      kind: 'releases', period: '7d', day: '2026-11-02', window: { from: '2026-10-26T00:00:00Z', to: '2026-11-02T00:00:00Z' },
      rows: [
        { project: project('preview-only'), interest: 0, releases: [release('p1', '2026-10-30T00:00:00Z', true)] },
        { project: project('at-close'), interest: 0, releases: [release('c1', '2026-11-02T00:00:00Z'), release('c0', '2026-10-20T00:00:00Z')] },
        { project: project('at-open'), interest: 0, releases: [release('o1', '2026-10-26T00:00:00Z')] },
        { project: project('later'), interest: 0, releases: [release('l2', '2026-10-31T00:00:00+02:00', true), release('l1', '2026-10-28T00:00:00Z')] },
      ],
    };
    expect(rankChartRows(document, {}).map((i) => [i.project.id, i.release.tag])).toEqual([['later', 'l1'], ['at-open', 'o1']]);
    expect(rankChartRows(document, { includePrereleases: true }).map((i) => [i.project.id, i.release.tag]))
      .toEqual([['later', 'l2'], ['preview-only', 'p1'], ['at-open', 'o1']]);
    const allHistory = { ...document, period: 'all', window: { to: '2026-11-02T00:00:00Z' } };
    expect(rankChartRows(allHistory, {}).map((i) => i.release.tag)).toEqual(['l1', 'o1', 'c0']);
  });

  it('gives movement against the previous snapshot ranked with the same filters', () => {
    const ids = ['p1', 'p2', 'p3', 'p4', 'mover'];
    const previous = interestDocument(ids.map((id, n) => interestRow(id, 100 - n)), '2026-11-01');
    const current = interestDocument([interestRow('p1', 90), interestRow('p2', 80), interestRow('mover', 70), interestRow('fresh', 60)]);
    const moved = rankWithComparison(current, {}, previous);
    expect(moved.map((i) => [i.project.id, i.rank, i.previousRank, i.movement])).toEqual(
      [['p1', 1, 1, 0], ['p2', 2, 2, 0], ['mover', 3, 5, 2], ['fresh', 4, null, 'new']]);
    expect(moved[0].comparisonDay).toBe('2026-11-01');
    expect(rankWithComparison(current, {}, null).map((i) => [i.movement, i.comparisonDay])[0]).toEqual([null, null]);
    for (const bad of [{ ...previous, day: '2026-11-02' }, { ...previous, period: '30d' }, { ...previous, kind: 'releases' }]) {
      expect(() => rankWithComparison(current, {}, bad)).toThrow('The comparison must be a real earlier snapshot of this chart.');
    }
  });
});

describe('paging', () => {
  const many = interestDocument(Array.from({ length: 45 }, (_, n) => interestRow(`p${String(n).padStart(2, '0')}`, 1000 - n)));

  async function pageAt(offset, params = PARAMS) {
    const hash = await chartFilterHash('interest', '7d', filtersOfParams(params));
    const after = offset ? encodeChartCursor({ version: 1, snapshot: SNAPSHOT, filters: hash, offset }) : undefined;
    return pageChartReply(reply(many), { ...params, after });
  }

  it('hashes the filters as their JSON text in fixed order', async () => {
    expect(await chartFilterHash('interest', '7d', filtersOfParams({}))).toBe('73e93f024d1183071d24be1c0493166b1078d36c39caa7602c577a7149192ba6');
    const params = { kind: 'releases', period: '30d', platform: 'PS5', category: 'Games', genre: 'Platformer', q: ' mario ', previews: '1' };
    expect(await chartFilterHash('releases', '30d', filtersOfParams(params))).toBe('f29c86e416265367e7f0ab0b90e69393cc004da718d6a43e0133b497b86ac49b');
  });

  it('pages 45 items in twenties with cursors bound to the snapshot', async () => {
    const first = await pageAt(0);
    expect([first.total, first.page, first.items.length]).toEqual([45, { offset: 0, from: 1, to: 20, previousCursor: null }, 20]);
    expect(decodeChartCursor(first.nextCursor)).toEqual({ version: 1, snapshot: SNAPSHOT, filters: expect.stringMatching(/^[0-9a-f]{64}$/), offset: 20 });
    const second = await pageChartReply(reply(many), { ...PARAMS, after: first.nextCursor });
    expect([second.page.from, second.page.to, second.page.previousCursor, second.items[0].rank]).toEqual([21, 40, null, 21]);
    const third = await pageChartReply(reply(many), { ...PARAMS, after: second.nextCursor });
    expect([third.items.length, third.page.from, third.page.to, third.nextCursor]).toEqual([5, 41, 45, null]);
    expect(decodeChartCursor(third.page.previousCursor).offset).toBe(20);
    expect(Object.keys(third.items[0])).toEqual(['project', 'rank', 'previousRank', 'movement', 'comparisonDay', 'interest']);
    expect(third.transport).toEqual({ mode: 'online' });
  });

  it.each([
    ['made for other filters', async () => (await pageAt(20)).nextCursor, { genre: 'Racing' }, 'These chart filters changed. Start from the first page.'],
    ['of another snapshot', async () => encodeChartCursor({ version: 1, snapshot: OTHER_SNAPSHOT, filters: await chartFilterHash('interest', '7d', filtersOfParams(PARAMS)), offset: 20 }), {}, 'These chart filters changed. Start from the first page.'],
    ['with offset 1001', async () => encodeChartCursor({ version: 1, snapshot: SNAPSHOT, filters: 'x', offset: 1001 }), {}, 'This chart page cursor is invalid.'],
    ['with offset 0', async () => encodeChartCursor({ version: 1, snapshot: SNAPSHOT, filters: 'x', offset: 0 }), {}, 'This chart page cursor is invalid.'],
    ['of version 2', async () => encodeChartCursor({ version: 2, snapshot: SNAPSHOT, filters: 'x', offset: 20 }), {}, 'This chart page cursor is invalid.'],
    ['holding "="', async () => `${(await pageAt(0)).nextCursor}=`, {}, 'This chart page cursor is invalid.'],
    ['that is not JSON', async () => 'bm90IGpzb24', {}, 'This chart page cursor is invalid.'],
    ['past the ranked items', async () => encodeChartCursor({ version: 1, snapshot: SNAPSHOT, filters: await chartFilterHash('interest', '7d', filtersOfParams(PARAMS)), offset: 45 }), {}, 'This page is outside the saved chart. Return to its first page.'],
  ])('refuses a cursor %s', async (_, makeCursor, change, message) => {
    const after = await makeCursor();
    await expect(pageChartReply(reply(many), { ...PARAMS, ...change, after })).rejects.toThrow(message);
  });

  it('refuses a reply of another chart and passes an unavailable one through', async () => {
    const error = await pageChartReply(reply(many), { ...PARAMS, snapshot: OTHER_SNAPSHOT }).catch((e) => e);
    expect([error.message, error.code, error.status]).toEqual(['This saved snapshot belongs to another chart.', 'chart_changed', 409]);
    await expect(pageChartReply(reply(many), { ...PARAMS, period: '30d' })).rejects.toThrow('This saved snapshot belongs to another chart.');
    const ahead = await pageChartReply({ available: false, transport: { mode: 'online' } }, { period: 'all' });
    expect(ahead).toEqual({ available: false, transport: { mode: 'online' }, kind: 'interest', period: 'all', items: [], total: 0, nextCursor: null, filters: filtersOfParams({}) });
  });

  it('offers the document’s categories and genres, and releases items with their source', async () => {
    const document = {
      kind: 'releases', period: '7d', day: '2026-11-02', window: { from: '2026-10-26T00:00:00Z', to: '2026-11-02T00:00:00Z' },
      rows: [
        { project: project('b', { category: 'Tools', genre: '' }), interest: 0, releases: [], source: {} },
        { project: project('a', { genre: 'Racing' }), interest: 0, releases: [{ tag: 'v1', url: 'https://e.org/', publishedAt: '2026-10-30T00:00:00Z' }], source: { archived: true } },
      ],
    };
    const view = await pageChartReply(reply(document, { cacheWarning: 'Could not save local data.' }), { ...PARAMS, kind: 'releases' });
    expect(view.choices).toEqual({ platforms: ['PC', 'PS5'], categories: ['Games', 'Tools'], genres: ['Racing'] });
    expect(view.items.map((i) => [i.project.id, i.release.tag, i.source, 'interest' in i])).toEqual([['a', 'v1', { archived: true }, false]]);
    expect(view.cacheWarning).toBe('Could not save local data.');
  });
});
