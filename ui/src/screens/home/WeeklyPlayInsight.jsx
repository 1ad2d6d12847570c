import { useActions, useViewPart } from '../../view/context.js';
import { formatPlaytime } from '../../data/format.js';
import { pulseNumber } from '../screenLogic.js';
import { weekActivity } from './homeLogic.js';

/** Play time of the last seven local days, from the retained sessions. */
export function WeeklyPlayInsight({ now = Date.now() }) {
  const week = useViewPart((view) => weekActivity(view.games, view.state, now));
  const { openGame } = useActions();
  const scale = Math.max(60, ...week.days.map((day) => day.seconds));
  return (
    <section className="insight-panel">
      <div className="insight-head">
        <div>
          <span className="eyebrow">LAST SEVEN DAYS</span>
          <h2>A week in your worlds.</h2>
        </div>
        <strong className="insight-total">{week.total > 0 ? formatPlaytime(week.total) : 'No tracked time yet'}</strong>
      </div>
      <div className="insight-body">
        <div className="week-chart" role="group" aria-label="Tracked playtime by day">
          {week.days.map((day) => (
            <div key={day.start} className="week-day">
              <span className="week-track">
                <i className="week-bar" style={{ height: `${Math.max(day.seconds > 0 ? 3 : 0, (day.seconds / scale) * 100)}%` }} />
              </span>
              <b>{day.label}</b>
              <small>{day.seconds > 0 ? formatPlaytime(day.seconds) : '0 min'}</small>
            </div>
          ))}
        </div>
        <div className="insight-summary">
          <div className="insight-figures">
            <p><strong>{week.games}</strong> games played</p>
            <p><strong>{week.sessions}</strong> retained sessions</p>
          </div>
          {week.top.length ? (
            <ol aria-label="Most played this week">
              {week.top.map((item, index) => (
                <li key={item.gameId}>
                  <span>{pulseNumber(index + 1)}</span>
                  <button type="button" className="text-button" onClick={() => openGame(item.gameId)}><bdi>{item.title}</bdi></button>
                  <small>{formatPlaytime(item.seconds)}</small>
                </li>
              ))}
            </ol>
          ) : null}
        </div>
      </div>
      <p className="feature-footnote">
        Based on retained, completed sessions started here; up to 30 per game. Hidden games and current sessions are
        excluded. Process time may include menus or idle time.
      </p>
    </section>
  );
}
