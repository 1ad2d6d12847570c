import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { CATALOGUE_IDS, supportFor } from '../../data/catalogue.js';
import { ReleaseSection } from './ReleaseSection.jsx';
import { PREPARE_DISABLED_BY, isBlocked } from './blockers.js';
import { useEngineFlows } from './useEngineFlows.js';
import { entryAndBlockers, preparationOf } from './detailParts.js';

const SUPPORT_LABELS = { engine: 'Managed engine · install, update & repair', setup: 'Managed setup wizard' };

/** The game page's overview: the description, what to know before playing, and the releases. */
export function OverviewPanel({ game }) {
  const { native, entry, preparation, blockers } = useViewPart((view) => {
    const preparing = preparationOf(view, game.id);
    return {
      native: view.native,
      ...entryAndBlockers(view, game.id),
      // Of the preparation the overview shows only its line; its clock shows on the primary action.
      preparation: preparing ? { message: preparing.message } : null,
    };
  });
  const { mutate, nav } = useActions();
  const flows = useEngineFlows(game, entry);
  const support = supportFor(game.id);
  const needsData = entry?.managed && support.recipe?.setup;
  return (
    <>
      <h2>A familiar world. Fresh possibilities.</h2>
      <p>{game.description}</p>
      <div className="requirements">
        <Icon name="shield" />
        <div>
          <h3>Before you play</h3>
          <p className="support-label">{SUPPORT_LABELS[support.mode] || 'Manual installation'}</p>
          <p>{support.notes}</p>
          {needsData ? (
            <Button
              secondary
              icon="folder"
              disabled={isBlocked(PREPARE_DISABLED_BY, blockers)}
              onClick={flows.prepare}
            >
              {entry.dataPrepared ? 'Rebuild original data' : 'Prepare original data'}
            </Button>
          ) : null}
          {preparation ? <p role="status">{preparation.message}</p> : null}
          {game.requirements ? <p>{game.requirements}</p> : null}
          <p>
            Engine downloads do not include original game data. Follow the developer’s instructions for the files
            your copy requires.
          </p>
          <div className="requirement-links">
            {game.source ? (
              <button type="button" className="text-button" disabled={!native}
                onClick={() => mutate('open_project', { gameId: game.id })}>
                Developer documentation <Icon name="external" />
              </button>
            ) : null}
            {CATALOGUE_IDS.has(game.id) ? (
              <button type="button" className="text-button" onClick={() => nav('forums', '', game.id)}>
                <Icon name="people" /> Community discussions
              </button>
            ) : null}
          </div>
        </div>
      </div>
      {game.source ? <ReleaseSection game={game} /> : null}
    </>
  );
}
