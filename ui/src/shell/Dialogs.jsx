import { useState } from 'react';
import { Dialog } from '../components/Dialog.jsx';
import { Button } from '../components/Button.jsx';
import { useActions, useView } from './context.js';
import { AddGameDialog } from '../components/AddGameDialog.jsx';

const LATER_DIALOGS = {
  collection: ['New collection', 'Collections arrive with the shelf tools.'],
  'home-shelves': ['Customize home', 'The home shelves editor arrives with the home shelves.'],
  discovery: ['Discovery preferences', 'Discovery preferences arrive with the discovery queue.'],
};

function ConfirmDialog({ record, close }) {
  const [working, setWorking] = useState(false);
  return (
    <Dialog title={record.title} onClose={close}>
      <p>{record.text}</p>
      <div className="dialog-actions">
        <Button secondary onClick={close}>
          Cancel
        </Button>
        <Button
          disabled={working}
          onClick={async () => {
            setWorking(true);
            close();
            await record.action?.();
          }}
        >
          {record.label || 'Continue'}
        </Button>
      </div>
    </Dialog>
  );
}

export function Dialogs() {
  const { dialog } = useView();
  const { setDialog } = useActions();
  if (!dialog) return null;
  const close = () => setDialog(null);
  if (dialog.kind === 'confirm') return <ConfirmDialog record={dialog} close={close} />;
  if (dialog.kind === 'add') return <AddGameDialog />;
  const [title, text] = LATER_DIALOGS[dialog.kind] || ['Dorvo', ''];
  return (
    <Dialog title={title} onClose={close}>
      <p>{text}</p>
      <div className="dialog-actions">
        <Button secondary onClick={close}>
          Close
        </Button>
      </div>
    </Dialog>
  );
}
