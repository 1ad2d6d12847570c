import { useState } from 'react';
import { Dialog } from '../../components/Dialog.jsx';
import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { SelectField } from '../../components/SelectField.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { BacklogOptions } from '../../data/catalogue.js';
import { emptyCollectionRules } from '../../data/games.js';
import {
  COLLECTION_COLOURS, COLLECTION_NAME_LIMIT, TAG_LIMIT, collectionSubmission, distinctValues, hasRule, plural,
  ruleMatchCount,
} from './collectionLogic.js';
import { useCollectionCommands } from './useCollectionCommands.js';

const BACKLOG_RULES = [['', 'Any backlog status'],
  ...BacklogOptions.filter((option) => option.value).map((option) => [option.value, option.label])];
const withAny = (label, values) => [['', label], ...values.map((value) => [value, value])];

const RULE_CHECKS = [
  ['installed', 'In my library'],
  ['favorite', 'Favourites only'],
  ['unplayed', 'Never launched here'],
];

function startFields(collection) {
  return {
    name: collection?.name || '',
    color: collection?.color || 'mint',
    smart: Boolean(collection?.rules),
    rules: { ...emptyCollectionRules(), ...(collection?.rules || {}) },
  };
}

/** Makes a collection or edits one (`id`): a hand-picked shelf or one that fills itself from rules. */
export function CollectionEditorDialog({ id }) {
  const app = useViewPart((view) => ({ collections: view.prefs.collections, games: view.games, busy: view.busy }));
  const actions = useActions();
  const { saveCollection } = useCollectionCommands();
  const existing = id ? app.collections.find((c) => c.id === id) : null;
  const [fields, setFields] = useState(() => startFields(existing));
  const [problem, setProblem] = useState('');
  const { name, color, smart, rules } = fields;
  // The projects the rules as edited now would gather.
  const matching = useViewPart((view) => (smart && hasRule(rules) ? ruleMatchCount(view.games, view.state, rules) : 0));
  const set = (key, value) => setFields((current) => ({ ...current, [key]: value }));
  const setRule = (key, value) => setFields((current) => ({ ...current, rules: { ...current.rules, [key]: value } }));
  const ruled = hasRule(rules);
  const close = () => actions.setDialog(null);

  let match = 'Your hand-picked shelf';
  if (smart && !ruled) match = 'Choose at least one rule';
  else if (smart) match = plural(matching, 'matching project', 'matching projects');

  const submit = async (event) => {
    event.preventDefault();
    setProblem('');
    const outcome = collectionSubmission({ id: existing?.id, name, color, smart, rules }, app.collections);
    if (outcome.skip) return;
    if (outcome.problem) {
      setProblem(outcome.problem);
      return;
    }
    const saved = await saveCollection(outcome.args);
    if (!saved) return;
    close();
    actions.nav('collection', saved.id);
  };

  const footer = (
    <>
      <span className="dialog-match">{match}</span>
      <Button type="submit" form="collection-editor-form" disabled={Boolean(app.busy) || (smart && !ruled)}>
        {existing ? 'Save collection' : 'Create collection'}
      </Button>
    </>
  );
  return (
    <Dialog title={existing ? 'Edit your collection' : 'Make a collection'} onClose={close} footer={footer}>
      <p>Keep a hand-picked shelf, or let a smart collection find matching projects for you.</p>
      {problem ? <p className="feedback error" role="alert">{problem}</p> : null}
      <form id="collection-editor-form" className="collection-editor" onSubmit={submit}>
        <label>
          Collection name
          <input
            type="text"
            required
            maxLength={COLLECTION_NAME_LIMIT}
            placeholder="The Sunday shelf"
            value={name}
            onChange={(event) => set('name', event.target.value)}
          />
        </label>
        <div className="form-pair">
          <SelectField label="Colour" value={color} onChange={(value) => set('color', value)}
            options={COLLECTION_COLOURS.map((value) => [value, value])} />
          <SelectField label="Collection type" value={smart ? 'smart' : 'manual'} onChange={(value) => set('smart', value === 'smart')}
            options={[['manual', 'Manual collection'], ['smart', 'Smart collection']]} />
        </div>
        {smart ? (
          <fieldset className="smart-rules">
            <legend>Match all selected rules</legend>
            <div className="rule-checks">
              {RULE_CHECKS.map(([key, label]) => (
                <label key={key} className="check-label">
                  <input type="checkbox" checked={rules[key]} onChange={(event) => setRule(key, event.target.checked)} />
                  {label}
                </label>
              ))}
            </div>
            <div className="form-pair">
              <SelectField label="Original system" value={rules.platform} onChange={(value) => setRule('platform', value)}
                options={withAny('Any system', distinctValues(app.games, 'original'))} />
              <SelectField label="Project type" value={rules.kind} onChange={(value) => setRule('kind', value)}
                options={withAny('Any type', distinctValues(app.games, 'kind'))} />
            </div>
            <div className="form-pair">
              <SelectField label="Backlog rule" value={rules.backlog} onChange={(value) => setRule('backlog', value)}
                options={BACKLOG_RULES} />
              <label>
                Has tag
                <input
                  type="text"
                  maxLength={TAG_LIMIT}
                  placeholder="e.g. Couch night"
                  value={rules.tag}
                  onChange={(event) => setRule('tag', event.target.value)}
                />
              </label>
            </div>
            <p className="rule-preview">
              <Icon name="compass" />
              {ruled ? 'Matches every chosen rule and updates as your library changes.' : 'Choose a rule to preview matching projects.'}
            </p>
          </fieldset>
        ) : null}
      </form>
    </Dialog>
  );
}
