import { Button } from '../../components/Button.jsx';
import { GameArt } from '../../components/GameArt.jsx';
import { useActions, useView } from '../../view/context.js';
import { jobButtons, jobProgress } from '../../data/downloads.js';

/** One job of the queue: its game, its progress and what can be done with it now. */
export function DownloadJob({ job, firstWaiting }) {
  const app = useView();
  const { mutate, openGame } = useActions();
  const game = app.games.find((g) => g.id === job.gameId) || { id: job.gameId, title: job.title };
  const { bar, left, right } = jobProgress(job);
  const idle = app.native && !app.busy;
  const buttons = jobButtons(job, { firstWaiting, offline: app.settings?.offline });
  return (
    <article className="download-job">
      <button type="button" className="download-art" aria-label={`View ${job.title}`} onClick={() => openGame(job.gameId)}>
        <GameArt game={game} covers={app.covers} />
      </button>
      <div className="download-copy">
        <div className="download-head">
          <h2>{job.title}</h2>
          <span className={`job-status ${job.status}`}>{job.status}</span>
        </div>
        <p>
          {job.release?.tag} · {job.asset?.name}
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
}
