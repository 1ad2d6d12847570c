import { describe, expect, it } from 'vitest';
import { nameRuns } from './outsideNames.js';

describe('nameRuns', () => {
  it.each([
    ['no names', 'v2 · Spring. Open it.', [], [['v2 · Spring. Open it.', false]]],
    ['a tag and a name inside a sentence', 'v2 · Spring. Open it.', ['v2', 'Spring'],
      [['v2', true], [' · ', false], ['Spring', true], ['. Open it.', false]]],
    ['the longer of two names starting together', 'Game Two installed', ['Game', 'Game Two'],
      [['Game Two', true], [' installed', false]]],
    ['empty and missing names', 'x', ['', undefined, null], [['x', false]]],
    ['a name twice', 'ab ab', ['ab'], [['ab', true], [' ', false], ['ab', true]]],
    ['nothing', undefined, ['x'], []],
  ])('%s', (label, text, names, runs) => {
    expect(nameRuns(text, names)).toEqual(runs.map(([part, name]) => ({ text: part, name })));
  });
});
