// The root's machinery without its layout: the state record and its poll, the command runner
// with its banners, the shared commands, the leave guard, the window's close request, links and
// navigation. It publishes two contexts, both the same for the life of the page: the store of the
// view, which it tells of the view each state read makes, and the actions.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { ActionsContext, ViewStoreContext, createViewStore } from '../view/context.js';
import { native } from '../host/bridge.js';
import { usePolledState } from './usePolledState.js';
import { useCommandRunner } from './useCommandRunner.js';
import { useSharedCommands } from './useSharedCommands.js';
import { useCloseGuard } from './useCloseGuard.js';
import { useSiteLinks } from './useSiteLinks.js';
import { useNavigation } from './useNavigation.js';
import { useLauncherUpdates } from './useLauncherUpdates.js';
import { createLeaveGuardSlot } from './leaveGuard.js';
import { isActiveJob, keepUnchanged } from '../data/state.js';
import { CATALOGUE } from '../data/catalogue.js';
import { filterGames, gamePreferences, withLocalGames } from '../data/games.js';
import { engineRows } from '../data/downloads.js';
import { usePreviewReleases } from '../preview/usePreviewReleases.js';

// The activity of a game never played: one object, so a card's parts stay the same ones.
const NO_ACTIVITY = Object.freeze({});

export function ShellProvider({ initialView, children }) {
  const [error, setError] = useState('');
  const [notice, setNoticeText] = useState('');
  // A notice may name the later state that contradicts it (`endsWhen(state)`); it leaves then.
  const noticeEnd = useRef(null);
  const setNotice = useCallback((text, { endsWhen = null } = {}) => {
    noticeEnd.current = text ? endsWhen : null;
    setNoticeText(text);
  }, []);
  const [guards] = useState(createLeaveGuardSlot);
  const polled = usePolledState(setError);
  const { state, covers, loaded, setState, setCovers, readState, refresh } = polled;
  const { busy, mutate } = useCommandRunner(refresh, setState, setError, setNotice);
  const commands = useSharedCommands({ readState, setState, mutate, setNotice });
  useCloseGuard(guards, setError);
  useSiteLinks();
  const registerLeaveGuard = useCallback((guard) => guards.register(guard), [guards]);
  const runGuarded = useCallback((action) => guards.run(action), [guards]);
  const navigation = useNavigation({ initialView, runGuarded, setError, setNotice });
  const { view: place, dialog, chartSelection } = navigation;
  const { openGame, setDialog } = navigation.actions;
  const launcherUpdates = useLauncherUpdates(native);
  const { view: updateStatus, error: updateError, working: updateWorking } = launcherUpdates;
  const { check: checkLauncherUpdate, automatic: setAutomaticUpdates, restart } = launcherUpdates.actions;
  // A screen with unsaved work may hold the restart back, as it holds navigation.
  const restartToUpdate = useCallback(() => guards.run(restart), [guards, restart]);
  usePreviewReleases(place.screen, { state, setState, setError });
  useEffect(() => {
    if (notice && noticeEnd.current?.(state)) setNotice('');
  }, [notice, state, setNotice]);

  const importGame = useCallback(async (gameId, title) => {
    const entry = await mutate('import_executable', { gameId: gameId || null, title: title || null });
    if (entry && typeof entry === 'object') {
      setDialog(null);
      // Opening the game clears the banners, so the notice comes after it.
      if (!gameId) openGame(entry.gameId);
      setNotice(`${entry.title} added to your local library.`);
    }
    return entry;
  }, [mutate, setDialog, openGame, setNotice]);

  const actions = useMemo(() => ({
    ...commands, ...navigation.actions, importGame, mutate, refresh, readState, registerLeaveGuard, runGuarded,
    setState, setCovers, setError, setNotice, checkLauncherUpdate, setAutomaticUpdates, restartToUpdate,
  }), [commands, navigation.actions, importGame, mutate, refresh, readState, registerLeaveGuard, runGuarded, setState,
    setCovers, setError, setNotice, checkLauncherUpdate, setAutomaticUpdates, restartToUpdate]);

  // Derived lists keep their objects while their contents stay the same, so the parts of the
  // page that read them do not render again when a poll changes something else.
  const kept = useRef({});
  const keep = (name, value) => {
    kept.current[name] = keepUnchanged(kept.current[name], value);
    return kept.current[name];
  };
  const entries = state.entries || [];
  const games = useMemo(() => keep('games', withLocalGames(CATALOGUE, { entries })), [entries]);
  const { screen, query, filter, collection } = place;
  const filtered = useMemo(
    () => keep('filtered', filterGames(games, state, { screen: collection ? 'collection' : screen, query, filter, collection })),
    [games, state, screen, query, filter, collection],
  );
  // What the cards of the games read (components/gameParts.js), made anew only when it changed:
  // which games run, not for how long.
  const runningIds = (state.running || []).map((item) => item.gameId).join('\n');
  const { selectionMode, selectedIds } = place;
  const cardParts = useMemo(() => {
    const prefs = state.preferences;
    const entryById = new Map(entries.map((entry) => [entry.gameId, entry]));
    const running = new Set(runningIds.split('\n'));
    return {
      entry: (id) => entryById.get(id),
      running: (id) => running.has(id),
      prefs: (id) => gamePreferences({ preferences: prefs }, id),
      activity: (id) => prefs.activity?.[id] || NO_ACTIVITY,
      covers, native, selectionMode, selectedIds,
    };
  }, [entries, state.preferences, runningIds, covers, selectionMode, selectedIds]);
  const view = useMemo(() => {
    const prefs = state.preferences;
    const runningById = new Map((state.running || []).map((item) => [item.gameId, item]));
    return {
      native, state, covers, loaded, busy, error, notice, updateStatus, updateError, updateWorking, ...place, dialog,
      chartSelection,
      games, filtered, cardParts, prefs, settings: prefs.settings, updates: engineRows(state).updates,
      activeDownloads: keep('activeDownloads', (state.downloads || []).filter(isActiveJob)),
      entry: cardParts.entry,
      running: (id) => runningById.get(id),
      activity: cardParts.activity,
      gamePrefs: (id) => gamePreferences(state, id),
    };
  }, [state, covers, loaded, busy, error, notice, updateStatus, updateError, updateWorking, place, dialog, chartSelection, games,
    filtered, cardParts]);
  // The parts read through `useViewPart` are told once the new view is on the page, before it
  // is painted.
  const [store] = useState(() => createViewStore(view));
  useLayoutEffect(() => {
    store.set(view);
    store.notify();
  }, [store, view]);

  return (
    <ActionsContext.Provider value={actions}>
      <ViewStoreContext.Provider value={store}>{children}</ViewStoreContext.Provider>
    </ActionsContext.Provider>
  );
}
