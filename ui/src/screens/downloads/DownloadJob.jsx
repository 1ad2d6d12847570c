import { Button } from '../../components/Button.jsx';
import { GameArt } from '../../components/GameArt.jsx';
import { memo } from 'react';
import { useActions, useViewPart } from '../../view/context.js';
import { useDisabledWhileBusy } from '../../view/useDisabledWhileBusy.js';
import { jobButtons, jobProgress } from '../../data/downloads.js';

function jobPicks(view, id) {
  const job = (view.state.downloads || []).find((item) => item.id === id);
  // A job the core has just dropped is read once more before the desk lets its row go.
  if (!job) return null;
  return {
    job,
    game: view.games.find((g) => g.id === job.gameId) || { id: job.gameId, title: job.title },
    covers: view.covers,
    native: view.native,
    offline: view.settings?.offline,
  };
}

// A command of a job; the runner's busy mark reaches it without a render of the job.
function JobCommand({ text, held, onClick, children }) {
  const control = useDisabledWhileBusy(held);
  return text ? (
    <button type="button" className="text-button" ref={control} onClick={onClick}>
      {children}
    </button>
  ) : (
    <Button secondary ref={control} onClick={onClick}>
      {children}
    </Button>
  );
}

/**
 * One job of the queue, by its id: its game, its progress and what can be done with it now.
 * `upNext`: it is the first job waiting (a flag, so that a new first job renders only the two
 * jobs that trade the place).
 */
export const DownloadJob = memo(function DownloadJob({ id, upNext }) {
  const app = useViewPart((view) => jobPicks(view, id));
  const { mutate, openGame } = useActions();
  if (!app) return null;
  const { job, game } = app;
  const { bar, left, right } = jobProgress(job);
  const buttons = jobButtons(job, { firstWaiting: upNext ? id : null, offline: app.offline });
  return (
    <article className="download-job">
      <button type="button" className="download-art" aria-label={`View ${job.title}`} onClick={() => openGame(job.gameId)}>
        <GameArt game={game} cover={app.covers?.[game.id]} />
      </button>
      <div className="download-copy">
        <div className="download-head">
          <h2><bdi>{job.title}</bdi></h2>
          <span className={`job-status ${job.status}`}>{job.status}</span>
        </div>
        <p>
          <bdi>{job.release?.tag}</bdi> · <bdi>{job.asset?.name}</bdi>
        </p>
        {bar.max === null ? (
          <progress aria-label={`${job.title} ${job.status} progress`} />
        ) : (
          <progress aria-label={`${job.title} ${job.status} progress`} max={bar.max} value={Math.min(bar.value, bar.max)} />
        )}
        <div className="download-measure">
          <span>{left}</span>
          <span>{right}</span>
        </div>
        {job.error ? <p className="job-error">{job.error}</p> : null}
        <div className="button-row">
          {buttons.map((b) => {
            if (b.kind === 'view') {
              return (
                <Button key={b.label} secondary icon="arrow" onClick={() => openGame(job.gameId)}>
                  {b.label}
                </Button>
              );
            }
            return (
              <JobCommand key={b.label} text={b.kind === 'text'} held={!app.native || b.off} onClick={() => mutate(b.command, b.send)}>
                {b.label}
              </JobCommand>
            );
          })}
        </div>
      </div>
    </article>
  );
});
