// Collections, their rule chips and the bulk tools: the pure choices behind the editor, the
// collection header and the bulk bar. They read the page state record and never call the core.
import { BacklogOptions } from '../../data/catalogue.js';
import { gamePreferences, matchesCollectionRules } from '../../data/games.js';

export const COLLECTION_NAME_LIMIT = 48;
export const TAG_LIMIT = 24;
export const COLLECTION_COLOURS = ['mint', 'blue', 'amber', 'rose', 'violet'];

const BACKLOG_LABEL = Object.fromEntries(BacklogOptions.map(({ value, label }) => [value, label]));

/** The chips of a smart collection, in a fixed order; a manual collection (no rules) has none. */
export function collectionRuleLabels(rules) {
  if (!rules) return [];
  const labels = [];
  if (rules.installed) labels.push('In my library');
  if (rules.favorite) labels.push('Favourites');
  if (rules.unplayed) labels.push('Never launched');
  if (rules.platform) labels.push(rules.platform);
  if (rules.kind) labels.push(rules.kind);
  if (rules.backlog) labels.push(BACKLOG_LABEL[rules.backlog] || rules.backlog);
  if (rules.tag) labels.push(`Tag: ${rules.tag}`);
  return labels;
}

export const hasRule = (rules) => collectionRuleLabels(rules).length > 0;

/** Games of the list that are not hidden and match the rules. */
export function ruleMatchCount(games, state, rules) {
  return games.filter((game) => !gamePreferences(state, game.id).hidden && matchesCollectionRules(game, state, rules))
    .length;
}

/** The distinct non-empty values of one game field, sorted, for the rule selects. */
export function distinctValues(games, field) {
  return [...new Set(games.map((game) => game[field]).filter(Boolean))].sort((a, b) => String(a).localeCompare(String(b)));
}

/**
 * What submitting the editor does: `{ skip: true }` for a blank name, `{ problem }` for a text the
 * editor shows, otherwise `{ args }` for `save_collection`.
 */
export function collectionSubmission({ id, name, color, smart, rules }, collections) {
  const trimmed = String(name || '').trim();
  if (!trimmed) return { skip: true };
  if (smart && !hasRule(rules)) return { problem: 'Choose at least one rule for this smart collection.' };
  const folded = trimmed.toLowerCase();
  if ((collections || []).some((c) => c.id !== id && String(c.name).toLowerCase() === folded)) {
    return { problem: 'A collection already uses that name.' };
  }
  return { args: { id: id || null, name: trimmed, color, rules: smart ? { ...rules } : null } };
}

export const BULK_ACTIONS = [
  ['favorite', 'Favourites'],
  ['wishlist', 'Wishlist'],
  ['backlog', 'Backlog status'],
  ['tag', 'Add tag'],
  ['collection', 'Add to collection'],
];

export const manualCollections = (collections) => (collections || []).filter((c) => !c.rules);

/** The value a bulk action starts with whenever it is chosen. */
export function bulkStartValue(action, collections) {
  if (action === 'collection') return manualCollections(collections)[0]?.id || '';
  if (action === 'tag') return '';
  if (action === 'backlog') return 'completed';
  return 'true';
}

/** The selected ids that the shelf shows, in selection order. */
export function workingSelection(selectedIds, shelfGames) {
  const shown = new Set(shelfGames.map((game) => game.id));
  return selectedIds.filter((id) => shown.has(id));
}

export function bulkApplyDisabled({ busy, selection, action, value }) {
  if (busy || !selection.length) return true;
  if (action === 'collection' && !value) return true;
  if (action === 'tag' && !String(value).trim()) return true;
  return false;
}

export const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;
