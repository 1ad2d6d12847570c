import { useEffect, useRef, useState } from 'react';
import { PageTitle } from '../../components/PageTitle.jsx';
import { Button } from '../../components/Button.jsx';
import { GameArt } from '../../components/GameArt.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { discoveryReason, interestsOf, rankDiscoveryCandidates } from '../../data/discovery.js';
import { statusLabel } from '../screenLogic.js';
import { QUEUE_SIZE, queueStatus } from './discoveryLogic.js';
import { useDiscoveryCommands } from './useDiscoveryCommands.js';

function QueueStage({ game, discovery, busy, step, announce }) {
  const app = useViewPart((view) => ({
    prefs: view.gamePrefs(game.id),
    covers: view.covers,
    reason: discoveryReason(game, interestsOf(view.games, view.state)),
  }));
  const actions = useActions();
  const titleRef = useRef(null);
  const { queue, cursor } = discovery;
  const { prefs } = app;
  useEffect(() => titleRef.current?.focus({ preventScroll: true }), [game.id, cursor]);

  const decide = async (patch, said) => {
    if (!(await actions.updatePreference(game.id, patch))) return;
    if (!(await step('next'))) return;
    announce(`${game.title}: ${said}`);
  };
  const last = cursor === queue.length - 1;
  return (
    <section className="queue-stage" aria-label="Current discovery project">
      <div className="queue-progress">
        <span>Project <b>{cursor + 1}</b> of {queue.length}</span>
        <progress aria-label="Discovery queue progress" max={queue.length} value={cursor} />
        <button
          type="button"
          className="text-button"
          aria-label="Queue preferences"
          disabled={busy}
          onClick={() => actions.setDialog({ kind: 'discovery' })}
        >
          <Icon name="settings" /> Preferences
        </button>
      </div>
      <div className="queue-project">
        <button type="button" className="queue-art" aria-label={`View ${game.title}`} disabled={busy}
          onClick={() => actions.openGame(game.id)}>
          <GameArt game={game} cover={app.covers?.[game.id]} hero />
        </button>
        <div className="queue-copy">
          <p className="queue-meta">
            <span className={game.status === 'available' ? 'journey-status available' : 'journey-status'}>
              {statusLabel(game.status)}
            </span>
            <span>{game.original}</span>
          </p>
          <h2 ref={titleRef} tabIndex={-1}><bdi>{game.title}</bdi></h2>
          <p className="queue-description">{game.description}</p>
          <p className="queue-reason"><Icon name="compass" /> {app.reason}</p>
          <button type="button" className="text-button" disabled={busy} onClick={() => actions.openGame(game.id)}>
            View project &amp; requirements <Icon name="arrow" />
          </button>
        </div>
      </div>
      <div className="queue-decisions">
        <Button icon="heart" disabled={busy} onClick={() => decide({ wishlist: true }, 'wishlisted.')}>
          {prefs.wishlist ? 'Wishlisted · next' : 'Wishlist & next'}
        </Button>
        <Button secondary icon="compass" disabled={busy} onClick={() => decide({ followed: true }, 'following.')}>
          {prefs.followed ? 'Following · next' : 'Follow & next'}
        </Button>
        <Button secondary icon="eye" disabled={busy} onClick={() => decide({ ignored: true }, 'ignored in discovery.')}>
          Ignore &amp; next
        </Button>
      </div>
      <div className="queue-navigation">
        <Button secondary icon="back" disabled={busy || cursor === 0} onClick={() => step('back')}>
          Previous project
        </Button>
        <span>All choices are saved locally.</span>
        <Button secondary icon="arrow" disabled={busy} onClick={() => step('next')}>
          {last ? 'Finish queue' : 'Next project'}
        </Button>
      </div>
    </section>
  );
}

function QueueWelcome({ discovery, complete, candidates, busy, step }) {
  const { queue } = discovery;
  const app = useViewPart((view) => ({
    covers: view.covers,
    wishlisted: queue.filter((id) => view.gamePrefs(id).wishlist).length,
    followed: queue.filter((id) => view.gamePrefs(id).followed).length,
  }));
  const { wishlisted, followed } = app;
  let heading = 'You’re all caught up.';
  if (complete) heading = 'Queue complete. Good finds?';
  else if (candidates.length) heading = 'Let curiosity take the lead.';
  return (
    <section className="queue-welcome">
      <div className="queue-welcome-art" aria-hidden="true">
        {candidates.length ? (
          candidates.slice(0, 3).map((game) => (
            <span key={game.id} className="queue-frame"><GameArt game={game} cover={app.covers?.[game.id]} /></span>
          ))
        ) : (
          <Icon name={complete ? 'check' : 'compass'} />
        )}
      </div>
      <span className="eyebrow">{complete ? 'A LITTLE MORE DISCOVERED' : 'YOUR NEXT REPLAY IS OUT THERE'}</span>
      <h2>{heading}</h2>
      <p>
        {candidates.length
          ? `${Math.min(QUEUE_SIZE, candidates.length)} unseen projects, with reasons based on your local library, favourites and follows. Owned, wishlisted, hidden and ignored projects are excluded.`
          : 'There are no unseen projects matching your preferences. Broaden your filters or reset viewed history; your wishlist and ignored projects stay saved.'}
      </p>
      <div className="button-row">
        {/* Only a first queue waits for candidates; after a finished one the core gives its own answer. */}
        <Button icon="arrow" disabled={busy || (!complete && !candidates.length)} onClick={() => step('start')}>
          {complete ? 'Start another queue' : 'Start discovery queue'}
        </Button>
        {complete ? (
          <Button secondary icon="back" disabled={busy} onClick={() => step('back')}>Review last project</Button>
        ) : null}
      </div>
      {complete ? (
        <p className="queue-complete-summary">
          {queue.length} projects explored · {wishlisted} on your wishlist · {followed} followed
        </p>
      ) : null}
    </section>
  );
}

/** The queue of unseen projects, one at a time, with the choices for each. */
export function DiscoveryQueuePage() {
  const { discovery, complete, current, candidates, busy } = useViewPart((view) => ({
    ...queueStatus(view.games, view.state),
    candidates: rankDiscoveryCandidates(view.games, view.state),
    busy: Boolean(view.busy),
  }));
  const actions = useActions();
  const { step } = useDiscoveryCommands();
  const [announcement, setAnnouncement] = useState('');
  return (
    <section className="discovery-queue">
      <PageTitle
        eyebrow="FAMILIAR WORLDS. NEW ROUTES."
        title={<>Your <em>discovery queue.</em></>}
        action={current ? null : (
          <Button secondary icon="settings" onClick={() => actions.setDialog({ kind: 'discovery' })}>
            Queue preferences
          </Button>
        )}
      >
        Save a project, follow its progress, or make room for something else.
      </PageTitle>
      <p className="sr-only" role="status">{announcement}</p>
      {current ? (
        <QueueStage game={current} discovery={discovery} busy={busy} step={step} announce={setAnnouncement} />
      ) : (
        <QueueWelcome discovery={discovery} complete={complete} candidates={candidates} busy={busy} step={step} />
      )}
      <div className="queue-footer">
        <button type="button" className="text-button" onClick={() => actions.nav('discover')}>
          Browse the whole catalogue <Icon name="arrow" />
        </button>
        <button type="button" className="text-button" onClick={() => actions.nav('ignored')}>
          Manage ignored projects
        </button>
        {discovery.visited.length ? (
          <button
            type="button"
            className="text-button"
            disabled={busy}
            onClick={() => actions.confirm(
              'Reset viewed discovery history?',
              'Your current queue will close and previously viewed projects can be suggested again. Wishlist, follows, ignored projects and installed games stay as they are.',
              () => step('clear-history'),
              'Reset viewed history',
            )}
          >
            Reset viewed history ({discovery.visited.length})
          </button>
        ) : null}
      </div>
    </section>
  );
}
