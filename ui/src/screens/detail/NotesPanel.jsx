import { useRef, useState } from 'react';
import { Button } from '../../components/Button.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { NOTES_LIMIT } from '../screenLogic.js';
import { focusFieldFrom } from '../../view/focusField.js';
import { storedUserText } from '../../data/savedPreferences.js';

/**
 * The game's own field notes. The panel owns the draft: it starts as the saved notes and does not
 * follow later changes of them. It stays mounted while another tab shows (rendering nothing), so
 * the draft lives as long as the game page.
 */
export function NotesPanel({ game, active }) {
  const app = useViewPart((view) => ({ saved: view.gamePrefs(game.id).notes, busy: view.busy }));
  const { updatePreference, setNotice } = useActions();
  const { saved } = app;
  const [notes, setNotes] = useState(saved);
  const field = useRef(null);
  if (!active) return null;
  // The core keeps the notes without the white space around them: a draft that differs only
  // there is saved already.
  const unchanged = storedUserText(notes) === saved;
  const save = async (event) => {
    focusFieldFrom(event.currentTarget, field.current);
    if (await updatePreference(game.id, { notes })) setNotice('Local notes saved.');
  };
  return (
    <>
      <h2>Your own field notes.</h2>
      <p>Keep setup tips, mod lists and places to return to. Saved on this computer.</p>
      <label htmlFor="game-notes" className="sr-only">
        Notes for <bdi>{game.title}</bdi>
      </label>
      <textarea
        ref={field}
        id="game-notes"
        className="notes-field"
        maxLength={NOTES_LIMIT}
        rows={10}
        placeholder="Next time I play…"
        value={notes}
        onChange={(event) => setNotes(event.target.value)}
      />
      <div className="notes-foot">
        <span>{notes.length.toLocaleString('en-GB')} / {NOTES_LIMIT.toLocaleString('en-GB')}</span>
        <Button icon="check" disabled={Boolean(app.busy) || unchanged} onClick={save}>
          Save notes
        </Button>
      </div>
    </>
  );
}
