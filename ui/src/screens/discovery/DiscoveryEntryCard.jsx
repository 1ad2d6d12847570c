import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { rankDiscoveryCandidates } from '../../data/discovery.js';
import { QUEUE_SIZE, queueStatus } from './discoveryLogic.js';

/** The way into the discovery queue, first on the discover screen. */
export function DiscoveryEntryCard() {
  const { discovery, open, candidates } = useViewPart((view) => {
    const status = queueStatus(view.games, view.state);
    return { discovery: status.discovery, open: status.open, candidates: rankDiscoveryCandidates(view.games, view.state).length };
  });
  const { nav } = useActions();
  let line = 'You have explored every project matching your preferences.';
  if (open) line = `${discovery.queue.length - discovery.cursor} projects left in your current queue.`;
  else if (candidates) line = `Explore ${Math.min(QUEUE_SIZE, candidates)} projects, picked from your local interests.`;
  return (
    <section className="discovery-entry">
      <span className="discovery-icon"><Icon name="compass" /></span>
      <div>
        <span className="eyebrow">A FEW NEW POSSIBILITIES</span>
        <h2>Your discovery queue</h2>
        <p>{line}</p>
      </div>
      <div className="discovery-entry-actions">
        <Button secondary icon="arrow" onClick={() => nav('queue')}>
          {open ? 'Continue queue' : 'Open discovery queue'}
        </Button>
        <button type="button" className="text-button" onClick={() => nav('ignored')}>Ignored projects</button>
      </div>
    </section>
  );
}
