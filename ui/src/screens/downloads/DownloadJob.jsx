import { Button } from '../../components/Button.jsx';
import { GameArt } from '../../components/GameArt.jsx';
import { memo } from 'react';
import { useActions, useViewPart } from '../../view/context.js';
import { jobButtons, jobProgress } from '../../data/downloads.js';

function jobPicks(view, id) {
  const job = (view.state.downloads || []).find((item) => item.id === id);
  // A job the core has just dropped is read once more before the desk lets its row go.
  if (!job) return null;
  return {
    job,
    game: view.games.find((g) => g.id === job.gameId) || { id: job.gameId, title: job.title },
    covers: view.covers,
    idle: view.native && !view.busy,
    offline: view.settings?.offline,
  };
}

/** One job of the queue, by its id: its game, its progress and what can be done with it now. */
export const DownloadJob = memo(function DownloadJob({ id, firstWaiting }) {
  const app = useViewPart((view) => jobPicks(view, id));
  const { mutate, openGame } = useActions();
  if (!app) return null;
  const { job, game, idle } = app;
  const { bar, left, right } = jobProgress(job);
  const buttons = jobButtons(job, { firstWaiting, offline: app.offline });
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
            const props = { disabled: !idle || b.off, onClick: () => mutate(b.command, b.send) };
            return b.kind === 'text' ? (
              <button key={b.label} type="button" className="text-button" {...props}>
                {b.label}
              </button>
            ) : (
              <Button key={b.label} secondary {...props}>
                {b.label}
              </Button>
            );
          })}
        </div>
      </div>
    </article>
  );
});
