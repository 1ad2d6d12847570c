import { describe, expect, it } from 'vitest';
import { brandingAssetLine, draftFromService, moveItem, withBranding } from './workspaceRules.js';

describe('moveItem', () => {
  it.each([
    [['a', 'b', 'c'], 0, 1, ['b', 'a', 'c']],
    [['a', 'b', 'c'], 2, -1, ['a', 'c', 'b']],
    [['a', 'b', 'c'], 0, -1, ['a', 'b', 'c']],
    [['a', 'b', 'c'], 2, 1, ['a', 'b', 'c']],
    [['a'], 0, 1, ['a']],
    [[], 0, 1, []],
  ])('%j moving %i by %i gives %j', (list, index, step, expected) => {
    const before = [...list];
    expect(moveItem(list, index, step)).toEqual(expected);
    expect(list).toEqual(before);
  });
});

describe('brandingAssetLine', () => {
  const logo = { id: 'l1', slot: 'logo', width: 256, height: 256, inUse: false };
  it.each([
    [{ ...logo, bytes: 1025 }, {}, '256 × 256 · 2 KB'],
    [{ ...logo, bytes: 1024 }, {}, '256 × 256 · 1 KB'],
    [{ ...logo, bytes: 0 }, {}, '256 × 256 · 0 KB'],
    [{ ...logo, bytes: 'many' }, {}, '256 × 256 · 0 KB'],
    [{ ...logo, bytes: 2048, inUse: true }, {}, '256 × 256 · 2 KB · In use'],
    [{ ...logo, bytes: 2048, inUse: true }, { logoId: 'l1' }, '256 × 256 · 2 KB · On saved draft'],
    // The banner slot names another picture: this logo is not what the draft shows.
    [{ ...logo, bytes: 2048 }, { bannerId: 'l1' }, '256 × 256 · 2 KB'],
  ])('%j on %j reads %s', (asset, draft, line) => {
    expect(brandingAssetLine(asset, draft)).toBe(line);
  });
});

describe('the saved draft', () => {
  it('keeps only the draft fields, as texts, and a colour of ours', () => {
    expect(draftFromService({
      slug: 'lantern', title: { html: '<b>x</b>' }, tagline: 7, color: 'rose x', featured: ['openmw', 3], extra: 'dropped',
      series: [{ id: 'a', title: 'Ports', projects: 'openmw', secret: 1 }, 'not a list'],
    })).toEqual({
      slug: 'lantern', title: '', tagline: '', about: '', color: 'mint', logoId: '', bannerId: '', featured: ['openmw'],
      series: [{ id: 'a', title: 'Ports', description: '', projects: [] }],
    });
    expect(draftFromService({ color: 'rose' }).color).toBe('rose');
  });

  it('attaches or detaches a picture on a copy of the saved draft', () => {
    const saved = { ...draftFromService({}), title: 'Saved', bannerId: 'b1' };
    expect(withBranding(saved, 'logo', 'l2')).toMatchObject({ title: 'Saved', logoId: 'l2', bannerId: 'b1' });
    expect(withBranding(saved, 'banner', '')).toMatchObject({ logoId: '', bannerId: '' });
    expect(saved.bannerId).toBe('b1');
  });
});
