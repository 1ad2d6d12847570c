// The game page's confirmed flows: each asks through `confirm` (whose dialog closes first), then
// runs one command through the runner and follows a reply as the flow says.
import { useMemo } from 'react';
import { useActions } from '../../view/context.js';
import { flowConfirm } from './installFlows.js';
import { jobUndone } from '../../data/downloads.js';

export function useEngineFlows(game, entry) {
  const { confirm, mutate, setNotice, nav, importGame } = useActions();
  return useMemo(() => {
    const gameId = game.id;
    const ask = (flow, run, values) => {
      const { title, text, label } = flowConfirm(flow, { title: game.title, ...values });
      confirm(title, text, run, label);
    };
    // The message goes with the user to the desk (moving clears the old ones) and leaves when
    // the job it announces fails or is cancelled.
    const toDownloads = (notice) => (reply) => {
      if (reply === null) return;
      nav('downloads');
      setNotice(notice, typeof reply === 'string' ? { endsWhen: jobUndone(reply) } : {});
    };
    return {
      install: ({ title, text, label }, assetId) =>
        confirm(title, text, async () => toDownloads('Added to Downloads.')(await mutate('queue_install', { gameId, assetId })), label),
      prepare: () =>
        ask('prepare', async () => {
          // A closed ISO picker answers null: nothing started, nothing to say.
          if ((await mutate('prepare_original_data', { gameId })) != null) {
            setNotice('Preparing original data locally. Keep Dorvo open until it finishes.');
          }
        }),
      cancelPreparation: () => ask('cancel-preparation', () => mutate('cancel_preparation', { gameId })),
      stop: () => ask('stop', () => mutate('stop_game', { gameId })),
      repair: () =>
        ask('repair', async () => toDownloads('Exact-version repair added to Downloads.')(await mutate('repair_game', { gameId }))),
      useBuilt: () => ask('use-built', () => importGame(gameId, null)),
      rollback: () => ask('rollback', () => mutate('rollback_game', { gameId }), { previous: entry?.previousVersions?.[0] || '' }),
      remove: () => ask('remove', () => mutate('remove_game', { gameId })),
      uninstall: () =>
        ask('uninstall', async () => {
          const sentence = await mutate('uninstall_game', { gameId });
          if (typeof sentence === 'string') setNotice(sentence);
        }),
    };
  }, [game.id, game.title, entry, confirm, mutate, setNotice, nav, importGame]);
}
