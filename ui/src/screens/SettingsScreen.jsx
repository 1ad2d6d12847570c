import { PageTitle } from '../components/PageTitle.jsx';
import { Button } from '../components/Button.jsx';
import { Icon } from '../components/Icon.jsx';
import { MascotControls } from '../components/MascotControls.jsx';
import { useActions, useView } from '../view/context.js';
import { formatBytes } from '../data/format.js';
import { PAGE_VERSION, WEB_SERVICE_ORIGIN } from '../data/config.js';
import { recordedBytes } from './screenLogic.js';
import { DownloadPreferencesCard } from './settings/DownloadPreferencesCard.jsx';
import { LauncherUpdateCard } from './settings/LauncherUpdateCard.jsx';

const SWITCHES = [
  {
    title: 'Enable online features',
    text: 'Allow GitHub release checks and engine downloads. Connect your optional Dorvo account to use cloud achievements, cards and trades. These services receive your IP address and relevant requests. Original game data is never uploaded.',
    shows: (s) => !s.offline,
    patch: (checked) => ({ offline: !checked }),
  },
  {
    title: 'Pause downloads while playing',
    text: 'Applies while a process started by this launcher is being tracked. Resume paused jobs from Downloads.',
    shows: (s) => Boolean(s.pauseDownloadsWhilePlaying),
    patch: (checked) => ({ pauseDownloadsWhilePlaying: checked }),
  },
  {
    title: 'Check managed games on startup',
    text: 'Check each project’s reviewed release channel in online mode. Updates always wait for your install action.',
    shows: (s) => Boolean(s.checkUpdatesOnStart),
    patch: (checked) => ({ checkUpdatesOnStart: checked }),
  },
];

export function SettingsScreen() {
  const app = useView();
  const actions = useActions();
  const settings = app.settings || {};
  const idle = app.native && !app.busy;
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
  const openPrivacy = (event) => {
    if (!app.native) return;
    event.preventDefault();
    actions.mutate('open_privacy');
  };
  return (
    <section className="settings">
      <PageTitle eyebrow="BUILT AROUND YOUR COMPUTER" title={<>Your <em>control room.</em></>}>
        Keep things local, choose how your shelves look and take a backup whenever you need one.
      </PageTitle>
      <section className="settings-card">
        <h2>Connection &amp; downloads</h2>
        {SWITCHES.map((row) => (
          <label key={row.title} className="toggle-row">
            <span>
              <strong>{row.title}</strong>
              <small>{row.text}</small>
            </span>
            <input
              type="checkbox"
              role="switch"
              checked={row.shows(settings)}
              onChange={(event) => actions.updateSettings(row.patch(event.target.checked))}
            />
          </label>
        ))}
      </section>
      <DownloadPreferencesCard />
      <LauncherUpdateCard view={app.updateStatus} error={app.updateError} working={app.updateWorking}
        onCheck={actions.checkLauncherUpdate} onAutomatic={actions.setAutomaticUpdates} onRestart={actions.restartToUpdate} />
      <section className="settings-card">
        <h2>Library appearance</h2>
        <div className="dorvo-native-mascot">
          <h3>A little good company</h3>
          <p>Tev lives beside the logo. Try a pose, or keep him still.</p>
          <MascotControls />
        </div>
        <label className="setting-line">
          <span>Card density</span>
          <select value={settings.density || 'comfortable'} onChange={(event) => actions.updateSettings({ density: event.target.value })}>
            <option value="comfortable">Comfortable</option>
            <option value="compact">Compact</option>
          </select>
        </label>
        <div className="hidden-games">
          <h3>Hidden games</h3>
          <p>Keep a quieter library without losing notes or history.</p>
          <div className="button-row">
            <button type="button" className="text-button" onClick={() => actions.nav('hidden')}>
              View hidden games <Icon name="arrow" />
            </button>
            <button type="button" className="text-button" onClick={() => actions.nav('ignored')}>
              Manage ignored projects <Icon name="arrow" />
            </button>
          </div>
        </div>
      </section>
      <section className="settings-card">
        <h2>Storage &amp; backup</h2>
        <div className="storage-meter">
          <Icon name="folder" />
          <div>
            <strong>{formatBytes(recordedBytes(app.state.entries))}</strong>
            <span>recorded managed engine files · current versions</span>
          </div>
          <Button secondary icon="folder" disabled={!idle} onClick={() => actions.mutate('open_folder', { gameId: null })}>
            Open app storage
          </Button>
        </div>
        <p className="path">{app.state.storage || 'Available in the Windows app'}</p>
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
      <section className="settings-card about">
        <img src="icon.svg" width="48" height="48" alt="" />
        <div>
          <h2>
            Dorvo <span>{PAGE_VERSION} preview</span>
          </h2>
          <p>Games, creators &amp; good company. An independent home for community PC ports.</p>
          <p>
            Microsoft Store certification is deferred. This preview is unsigned. Optional collection accounts sync
            achievements, cards and trades. Game files stay local; no application analytics.
          </p>
          <a href={`${WEB_SERVICE_ORIGIN}/desktop-privacy`} target="_blank" rel="noreferrer" onClick={openPrivacy}>
            Desktop privacy policy <Icon name="external" />
          </a>
        </div>
      </section>
    </section>
  );
}
