import { memo } from 'react';
import { Button } from '../../components/Button.jsx';
import { Icon } from '../../components/Icon.jsx';
import { useActions } from '../../view/context.js';
import { useDisabledWhileBusy } from '../../view/useDisabledWhileBusy.js';
import { firstManagedAsset, updateLine } from '../../data/downloads.js';

/**
 * One engine of the updates panel: its update to queue, or (without `release`) its release that
 * needs review. It renders again only when its own parts change; the runner's busy mark reaches
 * its button without a render, so a command leaves a long list of updates as it is.
 */
export const EngineUpdateRow = memo(function EngineUpdateRow({ entry, release = null, held = false }) {
  const { mutate, openGame } = useActions();
  const queue = useDisabledWhileBusy(held);
  return (
    <div className="update-row">
      <button type="button" className="text-button" onClick={() => openGame(entry.gameId)}>
        <bdi>{entry.title}</bdi> <Icon name="arrow" />
      </button>
      {release ? (
        <>
          <span>{updateLine(entry, release)}</span>
          <Button
            secondary
            ref={queue}
            onClick={() => mutate('queue_install', { gameId: entry.gameId, assetId: firstManagedAsset(release)?.id })}
          >
            Queue update
          </Button>
        </>
      ) : (
        <span>New release · compatible package review needed</span>
      )}
    </div>
  );
});
