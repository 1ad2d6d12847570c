import { AchievementCard } from './AchievementCard.jsx';
import { CoverageBlock } from './CoverageBlock.jsx';
import { ProgressSourceCard } from './ProgressSourceCard.jsx';
import { isUnlocked, seriesProgress } from './collectionLogic.js';

// The coverage list is folded; the link opens it on the way.
function openCoverage(event) {
  const block = document.getElementById('tracking-coverage');
  if (!block) return;
  event.preventDefault();
  block.open = true;
  block.scrollIntoView({ block: 'start' });
}

/** The selected series' automatic achievements, where their progress comes from, and coverage. */
export function AchievementsTab({ series, merged, tracking, working, revealSpoilers, onReveal, legacyManualCount, progress, coverage }) {
  const { unlocked, total } = seriesProgress(series, merged);
  const legacy = tracking.legacyCount > 0 || Number(legacyManualCount) > 0;
  return (
    <div className="collect-achievements">
      <header className="collect-series-head">
        <span className="collect-eyebrow">{series.subtitle}</span>
        <h2>{series.title}</h2>
        <p>{total ? `${unlocked} of ${total} automatically unlocked` : 'Automatic progress reader pending'}</p>
        {total ? (
          <progress className="collect-progress" max={total} value={unlocked}
            aria-label={`${unlocked} of ${total} achievements unlocked`} />
        ) : null}
      </header>
      <ProgressSourceCard series={series} tracking={tracking} working={working} onChoose={progress.choose}
        onCheck={progress.check} onReset={progress.reset} />
      {total ? (
        <>
          <div className="collect-toolbar">
            <label className="collect-check">
              <input type="checkbox" checked={revealSpoilers} onChange={(event) => onReveal(event.target.checked)} />
              <span>Reveal final challenge spoilers</span>
            </label>
            <a className="collect-link" href="#tracking-coverage" onClick={openCoverage}>View game coverage</a>
          </div>
          <div className="achievement-list">
            {series.achievements.map((achievement, index) => (
              <AchievementCard key={achievement.id} achievement={achievement} index={index}
                unlocked={isUnlocked(merged, series.gameId, achievement.id)}
                unlockedAt={merged[series.gameId]?.[achievement.id]} revealSpoilers={revealSpoilers}
                status={tracking.status} />
            ))}
          </div>
        </>
      ) : null}
      {legacy ? (
        <p className="collect-notice">Earlier manual claims are archived. They do not count as automatic unlocks.</p>
      ) : null}
      <CoverageBlock coverage={coverage} />
    </div>
  );
}
