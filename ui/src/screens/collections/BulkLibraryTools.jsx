import { useState } from 'react';
import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { SelectField } from '../../components/SelectField.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { BacklogOptions } from '../../data/catalogue.js';
import {
  BULK_ACTIONS, TAG_LIMIT, bulkApplyDisabled, bulkStartValue, manualCollections, plural, workingSelection,
} from './collectionLogic.js';
import { useCollectionCommands } from './useCollectionCommands.js';

function ValueControl({ action, value, setValue, collections }) {
  if (action === 'tag') {
    return (
      <label>
        Tag name
        <input type="text" maxLength={TAG_LIMIT} value={value} onChange={(event) => setValue(event.target.value)} />
      </label>
    );
  }
  let options = [['true', 'Add'], ['false', 'Remove']];
  if (action === 'backlog') options = BacklogOptions.map((option) => [option.value, option.label]);
  if (action === 'collection') {
    const manual = manualCollections(collections);
    options = manual.length ? manual.map((c) => [c.id, c.name]) : [['', 'Create a manual collection first']];
  }
  return <SelectField label="Set to" value={value} onChange={setValue} options={options} />;
}

/** Organises the selected games of the current shelf at once. */
export function BulkLibraryTools() {
  const app = useViewPart((view) => ({
    collections: view.prefs.collections,
    filtered: view.filtered,
    selectedIds: view.selectedIds,
    selectionMode: view.selectionMode,
    busy: view.busy,
  }));
  const actions = useActions();
  const { bulkEdit } = useCollectionCommands();
  const { collections } = app;
  const [action, setAction] = useState('favorite');
  const [value, setValue] = useState('true');
  const shelf = app.filtered;
  const selection = workingSelection(app.selectedIds, shelf);

  if (!app.selectionMode) {
    if (!shelf.length) return null;
    return (
      <div className="bulk-entry">
        <span>Select several games to organise them together.</span>
        <Button
          secondary
          icon="check"
          onClick={() => {
            actions.setSelectedIds([]);
            actions.setSelectionMode(true);
          }}
        >
          Select games
        </Button>
      </div>
    );
  }

  const apply = async (event) => {
    event.preventDefault();
    if (bulkApplyDisabled({ busy: app.busy, selection, action, value })) return;
    const count = await bulkEdit(selection, action, value);
    if (count === null) return;
    actions.setNotice(`Updated ${count} selected games. Notes and files were kept.`);
    actions.setSelectedIds([]);
  };

  return (
    <section className="bulk-tools editing" aria-label="Bulk library tools">
      <div className="bulk-head">
        <Icon name="library" />
        <strong>{selection.length} selected on this shelf</strong>
        <Button
          secondary
          onClick={() => {
            actions.setSelectionMode(false);
            actions.setSelectedIds([]);
          }}
        >
          Finish selecting
        </Button>
        <button type="button" className="text-button" onClick={() => actions.setSelectedIds(shelf.map((game) => game.id))}>
          Select all {shelf.length}
        </button>
        <button type="button" className="text-button" onClick={() => actions.setSelectedIds([])}>
          Clear selection
        </button>
      </div>
      <form className="bulk-actions" onSubmit={apply}>
        <SelectField
          label="Bulk action"
          value={action}
          options={BULK_ACTIONS}
          onChange={(next) => {
            setAction(next);
            setValue(bulkStartValue(next, collections));
          }}
        />
        <ValueControl action={action} value={value} setValue={setValue} collections={collections} />
        <Button type="submit" disabled={bulkApplyDisabled({ busy: app.busy, selection, action, value })}>
          Apply to {plural(selection.length, 'game', 'games')}
        </Button>
      </form>
    </section>
  );
}
