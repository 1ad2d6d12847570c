import { Button } from '../../components/Button.jsx';
import { useActions, useViewPart } from '../../view/context.js';
import { supportFor } from '../../data/catalogue.js';
import { formatPlaytime } from '../../data/format.js';
import { isBlocked } from './blockers.js';
import { entryAndBlockers, preparationOf } from './detailParts.js';
import { useEngineFlows } from './useEngineFlows.js';
import { formatDate, primaryDetailAction } from '../screenLogic.js';

function actionBarPicks(view, gameId) {
  const activity = view.activity(gameId);
  return {
    ...entryAndBlockers(view, gameId),
    running: view.running(gameId),
    preparation: preparationOf(view, gameId),
    totalSeconds: activity.totalSeconds || 0,
    lastPlayed: activity.lastPlayed,
  };
}

/** The game page's one primary action and its playtime, last play and version figures. */
export function DetailActionBar({ game }) {
  const { entry, running, preparation, blockers, totalSeconds, lastPlayed } = useViewPart((view) => actionBarPicks(view, game.id));
  const actions = useActions();
  const support = supportFor(game.id);
  const flows = useEngineFlows(game, entry);
  const action = primaryDetailAction({ gameId: game.id, entry, running, preparation });
  const runAction = () => {
    if (action.kind === 'cancel-preparation') flows.cancelPreparation();
    else if (action.kind === 'prepare') flows.prepare();
    else if (action.kind === 'stop') flows.stop();
    else if (action.kind === 'launch') actions.launch(game.id);
    else actions.importGame(game.id, null);
  };
  const setupTool = entry?.managed && support.mode === 'setup';
  return (
    <div className="game-actionbar">
      <div className="primary-actions">
        <Button secondary={Boolean(action.secondary)} icon={action.icon} disabled={isBlocked(action.disabledBy, blockers)}
          onClick={runAction}>
          {action.label}
        </Button>
        {support.recipe && !entry ? (
          <small>{support.mode === 'setup' ? 'Or install the reviewed setup wizard below' : 'Or install a verified engine build below'}</small>
        ) : null}
      </div>
      <dl className="detail-stats">
        <div>
          <dt>{setupTool ? 'SETUP TOOL' : 'TRACKED PLAYTIME'}</dt>
          <dd>{setupTool ? 'Local build wizard' : formatPlaytime(totalSeconds)}</dd>
        </div>
        <div>
          <dt>LAST PLAYED</dt>
          <dd>{formatDate(lastPlayed)}</dd>
        </div>
        {entry ? (
          <div>
            <dt>VERSION</dt>
            <dd>{entry.versionLabel || 'Imported copy'}</dd>
          </div>
        ) : null}
      </dl>
    </div>
  );
}
