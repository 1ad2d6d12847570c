// The root's machinery: the page-side state record, start-up, polling, the command runner with
// its banners, the shared command functions, the leave guard, the close request and links.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { failureText, invoke, native } from '../host/bridge.js';
import { applySnapshot, createEmptyState } from './state.js';
import { createLeaveGuardSlot } from './leaveGuard.js';
import { rewriteSiteLink } from './links.js';
import { POLL_INTERVAL_MS, PREVIEW_REFUSAL, WEB_SERVICE_ORIGIN } from './config.js';
import {
  PREVIEW_KEY,
  PREVIEW_NOTIFICATIONS_KEY,
  loadPreviewState,
  mergeGamePreferences,
  previewSaveSettings,
  previewSetGamePreferences,
  writeJson,
} from '../preview/preview.js';

const RAW_REPLY_COMMANDS = new Set(['import_executable', 'prepare_original_data']);

function previewStorage() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

function initialState() {
  const empty = createEmptyState();
  return native ? empty : loadPreviewState(empty, previewStorage());
}

export function useShell() {
  const [state, setStateRaw] = useState(initialState);
  const [covers, setCovers] = useState({});
  const [loaded, setLoaded] = useState(false);
  const [busy, setBusy] = useState('');
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const stateRef = useRef(state);
  const guards = useRef(createLeaveGuardSlot()).current;

  const setState = useCallback((update) => {
    setStateRaw((previous) => {
      const next = typeof update === 'function' ? update(previous) : update;
      stateRef.current = next;
      return next;
    });
  }, []);

  const refresh = useCallback(async (includeReleases = true) => {
    if (!native) return;
    const reply = await invoke('snapshot', { includeReleases });
    setState((previous) => applySnapshot(previous, reply));
  }, [setState]);

  const mutate = useCallback(async (command, args = {}) => {
    setError('');
    setNotice('');
    setBusy(command);
    try {
      if (!native) throw new Error(PREVIEW_REFUSAL);
      const reply = await invoke(command, args);
      await refresh(true);
      if (RAW_REPLY_COMMANDS.has(command)) return reply;
      return reply ?? true;
    } catch (failure) {
      setError(failureText(failure));
      return null;
    } finally {
      setBusy('');
    }
  }, [refresh]);

  // Preview edits: compute the new record from the current state, store it, show it.
  const applyPreviewPreferences = useCallback((compute) => {
    const next = compute(stateRef.current);
    if (!next) return false;
    writeJson(previewStorage(), PREVIEW_KEY, next);
    setState((previous) => ({ ...previous, preferences: next }));
    return true;
  }, [setState]);

  const applyPreviewNotifications = useCallback((compute) => {
    const next = compute(stateRef.current.notifications);
    writeJson(previewStorage(), PREVIEW_NOTIFICATIONS_KEY, next);
    setState((previous) => ({ ...previous, notifications: next }));
    return true;
  }, [setState]);

  const updatePreference = useCallback(async (gameId, patch) => {
    const value = mergeGamePreferences(stateRef.current, gameId, patch);
    if (!native) return applyPreviewPreferences((s) => previewSetGamePreferences(s.preferences, gameId, value));
    return (await mutate('set_game_preferences', { gameId, value })) !== null;
  }, [mutate, applyPreviewPreferences]);

  const updateSettings = useCallback(async (patch) => {
    if (!native) return applyPreviewPreferences((s) => previewSaveSettings(s.preferences, patch));
    const value = { ...stateRef.current.preferences.settings, ...patch };
    return mutate('save_settings', { value });
  }, [mutate, applyPreviewPreferences]);

  const launch = useCallback(async (gameId) => {
    const result = await mutate('launch_game', { gameId });
    if (result) setNotice('Started the selected executable. Tracking this process while Dorvo is open.');
    return result;
  }, [mutate]);

  const checkRelease = useCallback(async (gameId) => {
    const release = await mutate('check_release', { gameId });
    if (release && typeof release === 'object') setNotice(`Release checked: ${release.tag}.`);
    return release;
  }, [mutate]);

  const registerLeaveGuard = useCallback((guard) => guards.register(guard), [guards]);
  const runGuarded = useCallback((action) => guards.run(action), [guards]);

  // Start-up: the first full read, then the covers; polling without releases meanwhile.
  useEffect(() => {
    if (!native) {
      setLoaded(true);
      return undefined;
    }
    let live = true;
    refresh(true)
      .then(() => invoke('local_covers'))
      .then((reply) => {
        if (live && reply && typeof reply === 'object') setCovers(reply);
      })
      .catch((failure) => live && setError(failureText(failure)))
      .finally(() => live && setLoaded(true));
    const timer = setInterval(() => {
      refresh(false).catch((failure) => live && setError(failureText(failure)));
    }, POLL_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [refresh]);

  // Release check once loaded in online mode, and again when either switch changes.
  const { checkUpdatesOnStart, offline } = state.preferences?.settings || {};
  useEffect(() => {
    if (!native || !loaded || offline || !checkUpdatesOnStart) return undefined;
    let current = true;
    invoke('check_all_updates')
      .then(() => (current ? refresh(true) : undefined))
      .catch((failure) => current && setError(failureText(failure)));
    return () => {
      current = false;
    };
  }, [loaded, checkUpdatesOnStart, offline, refresh]);

  // The window's close request passes through the leave guard.
  useEffect(() => {
    if (!native) return undefined;
    let ended = false;
    let unsubscribe = null;
    import('../host/window.js')
      .then(({ onCloseRequested }) => {
        const stop = onCloseRequested((event) => {
          event.preventDefault();
          guards.run(() => {
            invoke('close_launcher_window').catch((failure) => setError(failureText(failure)));
          });
        });
        if (ended) stop();
        else unsubscribe = stop;
      })
      .catch(() => setError('Window close protection is unavailable. Save your changes before closing.'));
    return () => {
      ended = true;
      unsubscribe?.();
    };
  }, [guards]);

  // Site-relative links of the web service open in the default browser.
  useEffect(() => {
    if (!native) return undefined;
    const onClick = (event) => rewriteSiteLink(event, WEB_SERVICE_ORIGIN);
    document.addEventListener('click', onClick, true);
    return () => document.removeEventListener('click', onClick, true);
  }, []);

  return useMemo(() => ({
    native, state, setState, covers, setCovers, loaded, busy, error, setError, notice, setNotice,
    refresh, mutate, updatePreference, updateSettings, launch, checkRelease, registerLeaveGuard, runGuarded,
    applyPreviewPreferences, applyPreviewNotifications,
  }), [state, covers, loaded, busy, error, notice, setState, refresh, mutate, updatePreference, updateSettings,
    launch, checkRelease, registerLeaveGuard, runGuarded, applyPreviewPreferences, applyPreviewNotifications]);
}
