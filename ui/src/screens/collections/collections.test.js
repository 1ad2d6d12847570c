import { describe, expect, test } from 'vitest';
import {
  bulkApplyDisabled, bulkStartValue, collectionRuleLabels, collectionSubmission, ruleMatchCount, workingSelection,
} from './collectionLogic.js';
import { emptyCollectionRules, filterGames } from '../../data/games.js';
import { createEmptyState } from '../../data/state.js';

const rules = (changes) => ({ ...emptyCollectionRules(), ...changes });
const games = [
  { id: 'a', title: 'Alpha', original: 'Nintendo 64', kind: 'Port' },
  { id: 'b', title: 'Beta', original: 'Nintendo 64', kind: 'Port' },
  { id: 'c', title: 'Gamma', original: 'PlayStation', kind: 'Engine' },
  { id: 'd', title: 'Delta', original: 'Nintendo 64', kind: 'Port' },
];

function stateWith(prefs, collections = []) {
  const state = createEmptyState();
  state.preferences.games = prefs;
  state.preferences.collections = collections;
  return state;
}

describe('rule chips', () => {
  test('name the rules that are on in a fixed order, and none for a manual collection', () => {
    const every = rules({ installed: true, favorite: true, unplayed: true, platform: 'Nintendo 64', kind: 'Port',
      backlog: 'on-hold', tag: 'couch' });
    expect(collectionRuleLabels(every)).toEqual(['In my library', 'Favourites', 'Never launched', 'Nintendo 64', 'Port',
      'On hold', 'Tag: couch']);
    expect(collectionRuleLabels(rules({ tag: 'x', backlog: 'unplayed' }))).toEqual(['Want to play', 'Tag: x']);
    expect(collectionRuleLabels(null)).toEqual([]);
    expect(collectionRuleLabels(emptyCollectionRules())).toEqual([]);
  });
});

describe('collection editor', () => {
  const existing = [{ id: 'c1', name: 'Couch Night', color: 'mint', rules: null }];
  test.each([
    ['a blank name sends nothing', { name: '   ', smart: false }, { skip: true }],
    ['a smart collection without a rule', { name: 'Mine', smart: true },
      { problem: 'Choose at least one rule for this smart collection.' }],
    ['a name that differs only in case', { name: ' couch NIGHT ', smart: false },
      { problem: 'A collection already uses that name.' }],
    ['a name that differs only in case, outside ASCII', { name: 'ÉTÉ', smart: false, others: [{ id: 'x', name: 'été' }] },
      { problem: 'A collection already uses that name.' }],
  ])('%s', (_, input, outcome) => {
    const { others, ...fields } = input;
    expect(collectionSubmission({ color: 'mint', rules: emptyCollectionRules(), ...fields }, others || existing)).toEqual(outcome);
  });

  test('keeps its own name when edited, and sends rules only for a smart collection', () => {
    const own = collectionSubmission({ id: 'c1', name: 'Couch night', color: 'rose', smart: false, rules: rules({ tag: 'x' }) },
      existing);
    expect(own).toEqual({ args: { id: 'c1', name: 'Couch night', color: 'rose', rules: null } });
    const smart = collectionSubmission({ name: ' Sunday ', color: 'blue', smart: true, rules: rules({ favorite: true }) },
      existing);
    expect(smart.args).toEqual({ id: null, name: 'Sunday', color: 'blue', rules: rules({ favorite: true }) });
  });

  test('counts matching games without the hidden ones', () => {
    const state = stateWith({ a: { favorite: true }, b: { favorite: true, hidden: true }, c: { favorite: true } });
    expect(ruleMatchCount(games, state, rules({ favorite: true }))).toBe(2);
    expect(ruleMatchCount(games, state, rules({ favorite: true, platform: 'Nintendo 64' }))).toBe(1);
  });

  test('a tag rule matches the whole tag in any case, not a longer tag', () => {
    const state = stateWith({ a: { tags: ['Couch'] }, b: { tags: ['COUCH'] }, c: { tags: ['Couch Night'] }, d: {} },
      [{ id: 'sofa', name: 'Sofa', color: 'mint', rules: rules({ tag: 'couch' }) }]);
    expect(ruleMatchCount(games, state, rules({ tag: 'couch' }))).toBe(2);
    expect(filterGames(games, state, { screen: 'collection', collection: 'sofa' }).map((g) => g.id)).toEqual(['a', 'b']);
  });
});

describe('bulk tools', () => {
  test('the working selection keeps only games still on the shelf, in selection order', () => {
    const state = stateWith({ a: { favorite: true }, d: { favorite: true } });
    const shelf = filterGames(games, state, { screen: 'discover', query: 'nintendo' });
    expect(workingSelection(['d', 'c', 'a'], shelf)).toEqual(['d', 'a']);
    const narrowed = filterGames(games, state, { screen: 'favorites', query: 'alp' });
    expect(workingSelection(['d', 'c', 'a'], narrowed)).toEqual(['a']);
  });

  test('each action starts from its own value', () => {
    const collections = [{ id: 'smart', name: 'S', rules: rules({ favorite: true }) }, { id: 'm1', name: 'M', rules: null }];
    expect(['favorite', 'wishlist', 'backlog', 'tag', 'collection'].map((a) => bulkStartValue(a, collections)))
      .toEqual(['true', 'true', 'completed', '', 'm1']);
    expect(bulkStartValue('collection', [collections[0]])).toBe('');
  });

  test.each([
    [{ busy: '', selection: ['a'], action: 'favorite', value: 'false' }, false],
    [{ busy: 'bulk_library_edit', selection: ['a'], action: 'favorite', value: 'true' }, true],
    [{ busy: '', selection: [], action: 'favorite', value: 'true' }, true],
    [{ busy: '', selection: ['a'], action: 'collection', value: '' }, true],
    [{ busy: '', selection: ['a'], action: 'tag', value: '   ' }, true],
    [{ busy: '', selection: ['a'], action: 'tag', value: 'couch' }, false],
  ])('apply with %o is disabled: %s', (input, disabled) => {
    expect(bulkApplyDisabled(input)).toBe(disabled);
  });
});
