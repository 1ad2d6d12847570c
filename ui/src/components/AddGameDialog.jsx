import { useState } from 'react';
import { Dialog } from './Dialog.jsx';
import { Button } from './Button.jsx';
import { useActions, useViewPart } from '../view/context.js';

export function AddGameDialog() {
  const app = useViewPart((view) => ({ native: view.native, busy: view.busy }));
  const actions = useActions();
  const [title, setTitle] = useState('');
  return (
    <Dialog title="Add a game of your own" onClose={() => actions.setDialog(null)}>
      <p>Choose an existing Windows executable. Its files stay in their current folder.</p>
      <form
        className="add-game-form"
        onSubmit={(event) => {
          event.preventDefault();
          actions.importGame(null, title);
        }}
      >
        <label>
          <span>Game title</span>
          <input
            type="text"
            value={title}
            maxLength={120}
            required
            placeholder="Name your game"
            onChange={(event) => setTitle(event.target.value)}
          />
        </label>
        <Button type="submit" icon="folder" disabled={!app.native || Boolean(app.busy)}>
          Choose executable
        </Button>
      </form>
    </Dialog>
  );
}
