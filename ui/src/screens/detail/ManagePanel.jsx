import { Button } from '../../components/Button.jsx';
import { EmptyState } from '../../components/EmptyState.jsx';
import { useActions, useView } from '../../shell/context.js';

/** The game's files: the executable of a library entry, or the way to bring a copy along. */
export function ManagePanel({ game, entry }) {
  const { native, busy } = useView();
  const { importGame } = useActions();
  if (entry) {
    return (
      <div className="manage-files" data-later="files">
        <p className="file-summary">
          <span>EXECUTABLE</span>
          <code>{entry.executable}</code>
        </p>
      </div>
    );
  }
  return (
    <EmptyState
      title="Bring your copy along."
      action={
        <Button icon="plus" disabled={!native || Boolean(busy)} onClick={() => importGame(game.id, null)}>
          Add existing executable
        </Button>
      }
    >
      Add a local executable to unlock launch options, verification and file management.
    </EmptyState>
  );
}
