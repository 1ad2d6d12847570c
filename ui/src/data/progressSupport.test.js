import { describe, expect, test } from 'vitest';
import { COMMUNITY_CATALOGUE } from '../generated/community-catalogue.js';
import { buildProgressSupport, coverageOf, loadProgressCoverage } from './progressSupport.js';

const support = buildProgressSupport(COMMUNITY_CATALOGUE);
const row = (id) => support.games.find((r) => r.gameId === id);

describe('progress support', () => {
  test('has a row per community project in its order, with the categories as they stand', () => {
    expect(support.version).toBe(1);
    expect(support.games.map((r) => r.gameId)).toEqual(COMMUNITY_CATALOGUE.map((p) => p.id));
    const count = (category) => support.games.filter((r) => r.category === category).length;
    expect([count('Games'), count('Emulators'), count('Apps'), count('Tools')]).toEqual([70, 2, 2, 1]);
  });

  test('gives each row its reason by rule', () => {
    const reasons = (text) => support.games.filter((r) => r.reason === text).length;
    expect(support.games.filter((r) => r.automatic)).toHaveLength(24);
    expect(reasons('Console saves are not available to the Windows launcher; no reviewed reader for a supported exported format.')).toBe(21);
    expect(reasons('No reviewed automatic progress reader yet.')).toBe(30);
    expect(row('jak-3-opengoal')).toMatchObject({ automatic: true, realSaveSamples: 10,
      reason: 'Read-only opengoal-bank reader. Tested with 10 downloaded public saves.' });
    expect(row('zelda64').reason).toBe('Read-only mm-flash reader. Tested with 1 downloaded public saves.');
    expect(row('openmw')).toMatchObject({ realSaveSamples: 0,
      reason: 'Read-only openmw-esm reader. Synthetic format contracts; real-save validation pending.' });
    expect(row('devilutionx')).toMatchObject({ automatic: false, reason: 'No reviewed automatic progress reader yet.' });
    expect(row('scummvm').category).toBe('Emulators');
  });

  test('covers the games only, automatic rows first and each group by title', async () => {
    const coverage = coverageOf(support);
    expect([coverage.automatic, coverage.games, coverage.checkedReaders]).toEqual([24, 70, 9]);
    expect(coverage.rows).toHaveLength(70);
    expect(coverage.rows.slice(0, 24).every((r) => r.automatic)).toBe(true);
    expect(coverage.rows.some((r) => r.category !== 'Games')).toBe(false);
    const titles = coverage.rows.slice(24).map((r) => r.title);
    expect(titles).toEqual([...titles].sort((a, b) => a.localeCompare(b)));
    expect(await loadProgressCoverage()).toEqual(coverage);
  });
});
