import { useState } from 'react';
import { Dialog } from '../components/Dialog.jsx';
import { Button } from '../components/Button.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { AddGameDialog } from '../components/AddGameDialog.jsx';
import { CollectionEditorDialog } from '../screens/collections/CollectionEditorDialog.jsx';
import { HomeShelvesDialog } from '../screens/home/HomeShelvesDialog.jsx';
import { DiscoveryPreferencesDialog } from '../screens/discovery/DiscoveryPreferencesDialog.jsx';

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
  const dialog = useViewPart((app) => app.dialog);
  const { setDialog } = useActions();
  if (!dialog) return null;
  const close = () => setDialog(null);
  if (dialog.kind === 'confirm') return <ConfirmDialog record={dialog} close={close} />;
  if (dialog.kind === 'add') return <AddGameDialog />;
  if (dialog.kind === 'collection') return <CollectionEditorDialog id={dialog.id} />;
  if (dialog.kind === 'home-shelves') return <HomeShelvesDialog />;
  if (dialog.kind === 'discovery') return <DiscoveryPreferencesDialog />;
  return null;
}
