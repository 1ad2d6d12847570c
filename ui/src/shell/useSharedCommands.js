// The small command functions that the screens share. In the browser preview the preference
// edits are computed from the current record, stored locally and shown at once.
import { useCallback, useMemo } from 'react';
import { native } from '../host/bridge.js';
import { previewStorage } from './previewStorage.js';
import { stateAfterPreferenceSave } from '../data/savedPreferences.js';
import {
  PREVIEW_KEY,
  PREVIEW_NOTIFICATIONS_KEY,
  mergeGamePreferences,
  previewSaveSettings,
  previewSetGamePreferences,
  writeJson,
} from '../preview/preview.js';

export function useSharedCommands({ readState, setState, mutate, setNotice }) {
  const applyPreviewPreferences = useCallback((compute) => {
    const next = compute(readState());
    if (!next) return false;
    writeJson(previewStorage(), PREVIEW_KEY, next);
    setState((previous) => ({ ...previous, preferences: next }));
    return true;
  }, [readState, setState]);

  const applyPreviewNotifications = useCallback((compute) => {
    const next = compute(readState().notifications);
    writeJson(previewStorage(), PREVIEW_NOTIFICATIONS_KEY, next);
    setState((previous) => ({ ...previous, notifications: next }));
    return true;
  }, [readState, setState]);

  const updatePreference = useCallback(async (gameId, patch) => {
    const value = mergeGamePreferences(readState(), gameId, patch);
    if (!native) return applyPreviewPreferences((s) => previewSetGamePreferences(s.preferences, gameId, value));
    const shown = (state) => stateAfterPreferenceSave(state, gameId, value);
    return (await mutate('set_game_preferences', { gameId, value }, { shown })) !== null;
  }, [readState, mutate, applyPreviewPreferences]);

  const updateSettings = useCallback(async (patch) => {
    if (!native) return applyPreviewPreferences((s) => previewSaveSettings(s.preferences, patch));
    const value = { ...readState().preferences.settings, ...patch };
    return mutate('save_settings', { value });
  }, [readState, mutate, applyPreviewPreferences]);

  const launch = useCallback(async (gameId) => {
    const result = await mutate('launch_game', { gameId });
    if (result) setNotice('Started the selected executable. Tracking this process while Dorvo is open.');
    return result;
  }, [mutate, setNotice]);

  const checkRelease = useCallback(async (gameId) => {
    const release = await mutate('check_release', { gameId });
    if (release && typeof release === 'object') setNotice(`Release checked: ${release.tag}.`);
    return release;
  }, [mutate, setNotice]);

  return useMemo(
    () => ({ applyPreviewPreferences, applyPreviewNotifications, updatePreference, updateSettings, launch, checkRelease }),
    [applyPreviewPreferences, applyPreviewNotifications, updatePreference, updateSettings, launch, checkRelease],
  );
}
