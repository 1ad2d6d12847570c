// Queue steps and queue filters: the core's commands inside the desktop host, the preview's own
// rules in the browser preview (its refusals go to the error banner).
import { useCallback, useMemo } from 'react';
import { native } from '../../host/bridge.js';
import { useActions, useViewPart } from '../../view/context.js';
import { previewDiscoveryAction, previewSaveDiscovery } from '../../preview/preview.js';

export function useDiscoveryCommands() {
  const games = useViewPart((view) => view.games);
  const { mutate, readState, applyPreviewPreferences, setError } = useActions();

  /** One of `start`, `next`, `back`, `clear-history`; true when the step was taken. */
  const step = useCallback(async (action) => {
    if (native) return (await mutate('discovery_action', { action })) !== null;
    const outcome = previewDiscoveryAction(games, readState(), action);
    if (outcome.refusal) {
      setError(outcome.refusal);
      return false;
    }
    setError('');
    return applyPreviewPreferences(() => outcome.preferences);
  }, [games, mutate, readState, applyPreviewPreferences, setError]);

  const savePreferences = useCallback(async (values) => {
    if (native) return (await mutate('save_discovery_preferences', values)) !== null;
    return applyPreviewPreferences((state) => previewSaveDiscovery(state.preferences, values));
  }, [mutate, applyPreviewPreferences]);

  return useMemo(() => ({ step, savePreferences }), [step, savePreferences]);
}
