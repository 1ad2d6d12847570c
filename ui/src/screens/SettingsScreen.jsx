import { PageTitle } from '../components/PageTitle.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { ConnectionCard } from './settings/ConnectionCard.jsx';
import { DownloadPreferencesCard } from './settings/DownloadPreferencesCard.jsx';
import { LauncherUpdateCard } from './settings/LauncherUpdateCard.jsx';
import { AppearanceCard } from './settings/AppearanceCard.jsx';
import { StorageCard } from './settings/StorageCard.jsx';
import { AboutCard } from './settings/AboutCard.jsx';

// The tester self-update as the shell follows it: the card renders only when that changes.
function LauncherUpdates() {
  const app = useViewPart((view) => ({ view: view.updateStatus, error: view.updateError, working: view.updateWorking }));
  const { checkLauncherUpdate, setAutomaticUpdates, restartToUpdate } = useActions();
  return <LauncherUpdateCard view={app.view} error={app.error} working={app.working} onCheck={checkLauncherUpdate}
    onAutomatic={setAutomaticUpdates} onRestart={restartToUpdate} />;
}

/** The settings: each card reads the settings it shows, so a change renders only its own card. */
export function SettingsScreen() {
  return (
    <section className="settings">
      <PageTitle eyebrow="BUILT AROUND YOUR COMPUTER" title={<>Your <em>control room.</em></>}>
        Keep things local, choose how your shelves look and take a backup whenever you need one.
      </PageTitle>
      <ConnectionCard />
      <DownloadPreferencesCard />
      <LauncherUpdates />
      <AppearanceCard />
      <StorageCard />
      <AboutCard />
    </section>
  );
}
