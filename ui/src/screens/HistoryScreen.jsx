import { PageTitle } from '../components/PageTitle.jsx';
import { EmptyState } from '../components/EmptyState.jsx';
import { Button } from '../components/Button.jsx';
import { useActions, useViewPart } from '../view/context.js';
import { formatPlaytime } from '../data/format.js';
import { recentSessions, sessionStart } from '../data/playSessions.js';
import { WeeklyPlayInsight } from './home/WeeklyPlayInsight.jsx';

/** Play sessions of every game launched here, newest first. */
export function HistoryScreen() {
  const sessions = useViewPart((view) => recentSessions(view.state, view.games));
  const { nav, openGame } = useActions();
  return (
    <section className="history-screen">
      <PageTitle eyebrow="TIME WELL REPLAYED" title={<>Your <em>recent chapters.</em></>}>
        Sessions from games you launched here. Time is tracked only while Dorvo is open.
      </PageTitle>
      <WeeklyPlayInsight />
      {sessions.length ? (
        <div className="activity-list">
          {sessions.map((session, index) => (
            <article key={`${session.gameId}:${session.startedAt}:${index}`}>
              <span className="activity-dot" aria-hidden="true" />
              <div>
                <button type="button" className="activity-title" onClick={() => openGame(session.gameId)}>
                  <bdi>{session.title}</bdi>
                </button>
                <p>
                  {sessionStart(session.startedAt)} · {formatPlaytime(session.seconds)}
                </p>
              </div>
              <span className="activity-end">Session ended</span>
            </article>
          ))}
        </div>
      ) : (
        <EmptyState
          title="A clean page, for now."
          action={
            <Button secondary icon="arrow" onClick={() => nav('library')}>
              Open library
            </Button>
          }
        >
          Start a game from your library to record your first session. Existing playtime from other launchers is not
          imported.
        </EmptyState>
      )}
    </section>
  );
}
