import { achievementGoal, achievementReached, formatMetricValue, isHiddenSpoiler, twoDigits } from './collectionLogic.js';

/** One automatic achievement: unlocked with its date, or its goal counter and tracking badge. */
export function AchievementCard({ achievement, index, unlockedAt, unlocked, revealSpoilers, status }) {
  const hidden = isHiddenSpoiler(achievement, revealSpoilers, unlocked);
  const { metric } = achievement.rule || {};
  const goal = achievementGoal(achievement.rule);
  const reached = achievementReached(goal, status?.goalProgress?.[achievement.id]);
  const shown = (value) => formatMetricValue(metric, value);
  const badge = unlocked ? 'Unlocked' : status?.validFiles > 0 ? 'Tracking' : 'Waiting for save';
  return (
    <article className={unlocked ? 'achievement achieved' : 'achievement'}>
      <span className="achievement-emblem" aria-hidden="true">{unlocked ? '✓' : twoDigits(index + 1)}</span>
      <div className="achievement-copy">
        <span className="collect-eyebrow">{unlocked ? 'UNLOCKED FROM GAME DATA' : 'AUTOMATIC ACHIEVEMENT'}</span>
        <h3>{hidden ? 'One final challenge' : achievement.title}</h3>
        <p className="achievement-description">{hidden ? 'Reveal spoilers to see this goal.' : achievement.description}</p>
        {unlocked ? (
          <p className="achievement-detected">
            Detected <time>{Number.isFinite(unlockedAt) ? new Date(unlockedAt).toLocaleDateString() : ''}</time>
          </p>
        ) : hidden ? null : (
          <div className="achievement-goal">
            <progress className="collect-progress" max={goal} value={reached}
              aria-label={`${achievement.title}: ${shown(reached)} of ${shown(goal)}`} />
            <span>
              {shown(reached)} / {shown(goal)}
            </span>
          </div>
        )}
      </div>
      <span className={unlocked ? 'automatic-status unlocked' : 'automatic-status'}>{badge}</span>
    </article>
  );
}
