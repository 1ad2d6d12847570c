import { PageTitle } from '../components/PageTitle.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { Button } from '../components/Button.jsx';
import { Icon } from '../components/Icon.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { firstWaitingId } from '../data/downloads.js';
import { DownloadOverview } from './downloads/DownloadOverview.jsx';
import { DownloadJob } from './downloads/DownloadJob.jsx';
import { EngineUpdatesPanel } from './downloads/EngineUpdatesPanel.jsx';

/** The download desk: the core's queue with its controls, the engine updates and how packages are checked. */
export function DownloadsScreen() {
  // The queue as its job ids: a job's progress renders that job's row, not the desk.
  const app = useViewPart((view) => {
    const jobs = view.state.downloads || [];
    return {
      ids: jobs.map((job) => job.id),
      firstWaiting: firstWaitingId(jobs),
      native: view.native,
      busy: view.busy,
      offline: Boolean(view.settings?.offline),
    };
  });
  const { mutate, nav, setFilter } = useActions();
  const { ids, firstWaiting } = app;
  const browse = () => {
    // Opening a screen resets its chips, so the chip comes after.
    nav('discover');
    setFilter('managed');
  };
  return (
    <section className="download-desk">
      <PageTitle
        eyebrow="READY WHEN YOU ARE"
        title={<>The <em>download desk.</em></>}
        action={
          <Button secondary disabled={!app.native} held={Boolean(app.busy)} onClick={() => mutate('clear_downloads')}>
            Clear finished
          </Button>
        }
      >
        One managed download at a time. Pause, resume or retry without losing a partial download.
      </PageTitle>
      <DownloadOverview />
      {app.offline ? (
        <p className="inline-note">
          Downloads are paused in offline mode.{' '}
          <button type="button" className="inline-link" onClick={() => nav('settings')}>
            Open settings
          </button>
        </p>
      ) : null}
      {ids.length ? (
        <div className="download-list">
          {ids.map((id) => (
            <DownloadJob key={id} id={id} upNext={id === firstWaiting} />
          ))}
        </div>
      ) : (
        <EmptyState
          title="All quiet at the download desk."
          action={
            <Button secondary icon="arrow" onClick={browse}>
              Browse supported installs
            </Button>
          }
        >
          Check the latest release on a supported project page to add an engine build. Original game data stays with you.
        </EmptyState>
      )}
      <EngineUpdatesPanel />
      <div className="help-card">
        <Icon name="shield" />
        <div>
          <h3>Verified packages. Considered updates.</h3>
          <p>
            Official GitHub engine packages are checked against their GitHub digest or reviewed asset-specific SHA-256
            pin before extraction. Updates get a new version folder; previous versions remain available for rollback.
            Downloads pause on app exit and can resume when you return.
          </p>
        </div>
      </div>
    </section>
  );
}
