import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { formatBytes } from '../../data/format.js';
import { recordedBytes } from '../screenLogic.js';

/** The recorded engine files, the app's storage place and the library backup. */
export function StorageCard() {
  const app = useViewPart((view) => ({
    bytes: recordedBytes(view.state.entries),
    storage: view.state.storage,
    idle: view.native && !view.busy,
  }));
  const actions = useActions();
  const { idle } = app;
  const exportBackup = async () => {
    if ((await actions.mutate('export_backup')) === true) {
      actions.setNotice('Library backup exported. Keep it private: it contains local file paths and notes.');
    }
  };
  const mergeBackup = () =>
    actions.confirm(
      'Merge a library backup?',
      'Existing entries, notes and settings will be kept. Imported executable paths are accepted only when their SHA-256 fingerprint matches. Managed ownership is never restored from a backup.',
      async () => {
        const sentence = await actions.mutate('import_backup');
        if (typeof sentence === 'string') actions.setNotice(sentence);
      },
      'Choose backup',
    );
  return (
    <section className="settings-card">
      <h2>Storage &amp; backup</h2>
      <div className="storage-meter">
        <Icon name="folder" />
        <div>
          <strong>{formatBytes(app.bytes)}</strong>
          <span>recorded managed engine files · current versions</span>
        </div>
        <Button secondary icon="folder" disabled={!idle} onClick={() => actions.mutate('open_folder', { gameId: null })}>
          Open app storage
        </Button>
      </div>
      <p className="path">{app.storage || 'Available in the Windows app'}</p>
      <p className="muted">
        Version folders, saves and download cache can use additional space. Imported game files stay in their own
        folders. Backups include paths, notes, collections and play history; custom artwork and game files are not
        included.
      </p>
      <div className="button-row">
        <Button secondary icon="download" disabled={!idle} onClick={exportBackup}>
          Export library
        </Button>
        <Button secondary icon="plus" disabled={!idle} onClick={mergeBackup}>
          Merge backup
        </Button>
      </div>
    </section>
  );
}
