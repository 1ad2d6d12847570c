// The curators screens' list rules: a guide's shown recommendations, paging merges, the
// recommendation list's cursor and the Discover shelf's picks.
import { describe, expect, it } from 'vitest';
import { discoveryPicks, guideRecommendations, mergeRecommendations, mergeSnapshotPage } from './curatorLists.js';

const recommendation = (projectId, verdict, body, title = projectId) => ({
  id: `r-${projectId}`, projectId, project: { id: projectId, title }, document: { verdict, body },
});
const guide = {
  document: {
    featured: ['openmw', 'not-recommended-here', 'zelda64'],
    series: [{ id: 'l1', title: 'Mods', projects: ['shipwright', 'gone', 'openmw'] }],
  },
  recommendations: [
    recommendation('zelda64', 'recommended', 'Widescreen and steady frame pacing.', 'Zelda 64 Recompiled'),
    recommendation('shipwright', 'informational', 'Needs your own ROM dump to build.', 'Ship of Harkinian'),
    recommendation('openmw', 'recommended', 'The best way to replay Morrowind TODAY.', 'OpenMW'),
    recommendation('perfect-dark', 'not-recommended', 'Crashes on the second level.', 'Perfect Dark'),
  ],
};

describe('the recommendations a guide shows', () => {
  it.each([
    ['all: featured first in featured order, then the rest in reply order', {}, ['openmw', 'zelda64', 'shipwright', 'perfect-dark']],
    ['a list: its projects in its order, unknown ones skipped', { listId: 'l1' }, ['shipwright', 'openmw']],
    ['a list the reloaded guide no longer has falls back to all', { listId: 'vanished' }, ['openmw', 'zelda64', 'shipwright', 'perfect-dark']],
    ['a verdict', { verdict: 'recommended' }, ['openmw', 'zelda64']],
    ['a word of a body, in another case and with spaces', { search: '  today ' }, ['openmw']],
    ['a project title', { search: 'harkinian' }, ['shipwright']],
    ['a search inside a list with a verdict', { listId: 'l1', verdict: 'recommended', search: 'morrowind' }, ['openmw']],
    ['a search that matches nothing', { search: 'nothing like this' }, []],
  ])('%s', (_, filters, projects) => {
    expect(guideRecommendations(guide, filters).map((entry) => entry.projectId)).toEqual(projects);
  });

  it('reads a guide without lists, featured picks or recommendations', () => {
    expect(guideRecommendations({ document: {} }, { listId: 'l1' })).toEqual([]);
    expect(guideRecommendations(null)).toEqual([]);
  });
});

describe('paging a snapshot list', () => {
  it('shows each feed entry once, in its first place, with the newer copy', () => {
    const first = [{ eventId: 'e1', v: 1 }, { eventId: 'e2', v: 1 }];
    const next = [{ eventId: 'e2', v: 2 }, { eventId: 'e3', v: 2 }];
    expect(mergeSnapshotPage(first, next, 'feed')).toEqual([{ eventId: 'e1', v: 1 }, { eventId: 'e2', v: 2 }, { eventId: 'e3', v: 2 }]);
    expect(mergeSnapshotPage([{ id: 'g1', v: 1 }], [{ id: 'g1', v: 2 }], 'directory')).toEqual([{ id: 'g1', v: 2 }]);
  });
});

describe('the workspace recommendation list', () => {
  const item = (n, updatedAt = `2026-11-${String(n).padStart(2, '0')}T00:00:00Z`) => ({ id: `r${String(n).padStart(2, '0')}`, updatedAt });
  const held = (count) => ({ items: Array.from({ length: count }, (_, i) => item(i + 1)), nextCursor: 'older-place' });
  const refresh = { items: [item(30)], nextCursor: 'first-page-cursor' };

  it.each([
    ['11 held: a refresh of the first page keeps the older cursor', held(11), {}, 'older-place'],
    ['10 held: the refresh takes the fresh cursor', held(10), {}, 'first-page-cursor'],
    ['none held', { items: [] }, {}, 'first-page-cursor'],
    ['11 held, loading earlier ones takes the reply cursor', held(11), { earlier: true }, 'first-page-cursor'],
  ])('%s', (_, before, options, cursor) => {
    expect(mergeRecommendations(before, refresh, options).nextCursor).toBe(cursor);
  });

  it('keeps one entry per id, newest first, ties by id descending', () => {
    const before = { items: [item(1), { ...item(2), body: 'old' }] };
    const reply = { items: [{ ...item(2), body: 'new' }, { id: 'r00', updatedAt: item(1).updatedAt }, { id: 'r99', updatedAt: item(1).updatedAt }] };
    const { items } = mergeRecommendations(before, reply);
    expect(items.map((entry) => entry.id)).toEqual(['r02', 'r99', 'r01', 'r00']);
    expect(items[0].body).toBe('new');
  });
});

describe('the Discover shelf picks', () => {
  const entry = (projectId, eventId = projectId) => ({ eventId, recommendation: { projectId } });
  const ignored = new Set(['zelda64']);
  it.each([
    ['ignored projects are skipped before counting', [entry('zelda64'), entry('a'), entry('b'), entry('c'), entry('d')], ['a', 'b', 'c']],
    ['fewer than three', [entry('a'), entry('zelda64')], ['a']],
    ['only ignored ones', [entry('zelda64')], []],
    ['an entry without a recommendation', [{ eventId: 'x' }, entry('a')], ['a']],
    ['no list at all', undefined, []],
  ])('%s', (_, items, shown) => {
    expect(discoveryPicks(items, (id) => ignored.has(id)).map((picked) => picked.recommendation.projectId)).toEqual(shown);
  });
});
