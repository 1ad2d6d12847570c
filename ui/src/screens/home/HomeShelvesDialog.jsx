import { useRef, useState } from 'react';
import { Dialog } from '../../components/Dialog.jsx';
import { Button } from '../../components/Button.jsx';
import { DragHandle } from '../../components/DragHandle.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { DEFAULT_HOME_SHELVES } from '../screenLogic.js';
import { chosenHomeShelves, homeShelfCatalogue, homeShelfRows, moveInList } from './homeLogic.js';

/** Chooses the home shelves and their order; nothing is saved before "Save home layout". */
export function HomeShelvesDialog() {
  const app = useViewPart((view) => ({
    chosen: chosenHomeShelves(view.settings),
    catalogue: homeShelfCatalogue(view.prefs),
    busy: view.busy,
  }));
  const actions = useActions();
  const [list, setList] = useState(() => [...app.chosen]);
  const [dragged, setDragged] = useState('');
  const [announcement, setAnnouncement] = useState('');
  const checks = useRef(new Map());
  const busy = Boolean(app.busy);
  const rows = homeShelfRows(app.catalogue, list);
  const chosenRows = rows.filter((row) => row.chosen);
  const close = () => actions.setDialog(null);

  const move = (row, to) => {
    setList((current) => moveInList(current, row.id, to));
    setAnnouncement(`${row.name} moved to position ${to + 1}.`);
    // The row keeps its element across the re-order, so its checkbox can take the focus back.
    requestAnimationFrame(() => checks.current.get(row.id)?.focus({ preventScroll: true }));
  };
  const toggle = (id, on) => setList((current) => (on ? [...current.filter((item) => item !== id), id] : current.filter((item) => item !== id)));
  const save = async (event) => {
    event.preventDefault();
    if (await actions.updateSettings({ homeShelves: list })) close();
  };

  const footer = (
    <>
      <span className="dialog-match">{list.length} selected · empty shelves stay tucked away</span>
      <Button type="submit" form="home-shelves-form" disabled={busy}>Save home layout</Button>
    </>
  );
  return (
    <Dialog title="Your home, your shelves" onClose={close} footer={footer}>
      <p>
        Choose your shelves and their order. Drag a handle or use the arrows. The project spotlight and library totals stay
        above your shelves.
      </p>
      <p className="sr-only" role="status">{announcement}</p>
      <form id="home-shelves-form" onSubmit={save}>
        <ol className="home-shelf-choices">
          {rows.map((row) => {
            const position = chosenRows.findIndex((chosen) => chosen.id === row.id);
            // Neighbours among the shown rows: ids no longer in the catalogue stay in place unseen.
            const toward = (step) => list.indexOf(chosenRows[position + step]?.id);
            return (
              <li
                key={row.id}
                className={dragged === row.id ? 'shelf-choice is-dragged' : 'shelf-choice'}
                onDragOver={(event) => {
                  if (dragged && row.chosen) event.preventDefault();
                }}
                onDrop={(event) => {
                  event.preventDefault();
                  if (!dragged || !row.chosen) return;
                  const source = rows.find((item) => item.id === dragged);
                  setDragged('');
                  if (source && dragged !== row.id) move(source, list.indexOf(row.id));
                }}
              >
                <DragHandle id={row.id} label={`Drag ${row.name} shelf`} enabled={row.chosen && !busy} setDragged={setDragged} />
                <label className="check-label">
                  <input
                    type="checkbox"
                    ref={(node) => (node ? checks.current.set(row.id, node) : checks.current.delete(row.id))}
                    checked={row.chosen}
                    disabled={busy}
                    onChange={(event) => toggle(row.id, event.target.checked)}
                  />
                  <span>
                    <strong>{row.name}</strong>
                    <small>{row.description}</small>
                  </span>
                </label>
                <span className="wishlist-arrows">
                  <button
                    type="button"
                    aria-label={`Move ${row.name} shelf up`}
                    disabled={!row.chosen || busy || position === 0}
                    onClick={() => move(row, toward(-1))}
                  >
                    ↑
                  </button>
                  <button
                    type="button"
                    aria-label={`Move ${row.name} shelf down`}
                    disabled={!row.chosen || busy || position === chosenRows.length - 1}
                    onClick={() => move(row, toward(1))}
                  >
                    ↓
                  </button>
                </span>
              </li>
            );
          })}
        </ol>
        <button type="button" className="text-button" onClick={() => setList([...DEFAULT_HOME_SHELVES])}>
          Restore default shelves
        </button>
      </form>
    </Dialog>
  );
}
