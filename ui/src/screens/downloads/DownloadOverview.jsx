import { Button } from '../../components/Button.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { bulkControlNotice, downloadOverview } from '../../data/downloads.js';

/** The queue in three figures, the limits that apply, and pause or resume for every job. */
export function DownloadOverview() {
  // The figures as they read: a job's progress that leaves them as they were renders nothing here.
  const { o, idle, offline } = useViewPart((view) => ({
    o: downloadOverview(view.state.downloads, view.settings),
    idle: view.native && !view.busy,
    offline: view.settings?.offline,
  }));
  const { mutate, setNotice, nav } = useActions();
  const control = async (action) => {
    const reply = await mutate('control_downloads', { action });
    if (reply !== null) setNotice(bulkControlNotice(action, reply));
  };
  return (
    <section className="download-overview" aria-label="Download overview">
      <dl className="download-stats">
        <div>
          <dt>TRANSFER RATE</dt>
          <dd>{o.rate}</dd>
        </div>
        <div>
          <dt>STILL TO DOWNLOAD</dt>
          <dd>{o.still}</dd>
        </div>
        <div>
          <dt>WAITING / PAUSED</dt>
          <dd>{o.waitingPaused}</dd>
        </div>
      </dl>
      <div className="download-controls">
        <p>
          {o.limits}{' '}
          <button type="button" className="inline-link" onClick={() => nav('settings')}>
            Change limits
          </button>
        </p>
        <div className="button-row">
          <Button secondary disabled={!idle || !o.canPause} onClick={() => control('pause_all')}>
            Pause all
          </Button>
          <Button secondary disabled={!idle || offline || !o.canResume} onClick={() => control('resume_all')}>
            Resume all
          </Button>
        </div>
      </div>
      {o.remaining ? <p className="download-footnote">{o.remaining}</p> : null}
      {o.frontNote ? <p className="download-footnote">{o.frontNote}</p> : null}
    </section>
  );
}
