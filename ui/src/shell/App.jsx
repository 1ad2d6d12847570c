import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { AppContext } from './context.js';
import { useShell } from './useShell.js';
import { useUpdateStatus } from './useUpdateStatus.js';
import { INITIAL_VIEW, COMMUNITY_SCREENS, SEARCH_LEAVES } from './navigation.js';
import { isActiveJob } from './state.js';
import { Sidebar } from './Sidebar.jsx';
import { Topbar } from './Topbar.jsx';
import { Banners, PreviewBanner } from './Banners.jsx';
import { Footer } from './Footer.jsx';
import { CommunityBar } from './CommunityBar.jsx';
import { Dialogs } from './Dialogs.jsx';
import { ScreenContent } from './ScreenContent.jsx';
import { CATALOGUE } from '../data/catalogue.js';
import { filterGames, gamePreferences, withLocalGames } from '../data/games.js';
import { hasManagedUpdate } from '../data/updates.js';
import { usePreviewReleases } from '../preview/usePreviewReleases.js';

export function App({ initialView } = {}) {
  const shell = useShell();
  const { state, runGuarded, setError, setNotice, mutate } = shell;
  const start = { ...INITIAL_VIEW, ...(initialView || {}) };
  const [tab, setTab] = useState(start.screen);
  const [selected, setSelected] = useState(start.game);
  const [panel, setPanel] = useState(start.panel || 'overview');
  const [query, setQuery] = useState(start.query || '');
  const [filter, setFilter] = useState(start.filter || 'all');
  const [selectionMode, setSelectionMode] = useState(Boolean(start.selecting));
  const [selectedIds, setSelectedIds] = useState(start.selectedIds || []);
  const [collection, setCollection] = useState(start.collection || '');
  const [forumProject, setForumProject] = useState(start.forumProject || '');
  const [friendHandle, setFriendHandle] = useState(start.friendHandle || '');
  const [messageHandle, setMessageHandle] = useState(start.messageHandle || '');
  const [chartSelection, setChartSelection] = useState(start.chartSelection || null);
  const [dialog, setDialog] = useState(start.dialog || null);
  const focusPending = useRef(false);
  const mainRef = useRef(null);
  const searchRef = useRef(null);
  const updateStatus = useUpdateStatus();

  const focusMain = () => {
    mainRef.current?.focus({ preventScroll: true });
    window.scrollTo(0, 0);
  };

  const nav = useCallback((screen, collectionId = '', handle = '') => {
    runGuarded(() => {
      focusPending.current = true;
      setTab(screen);
      setCollection(collectionId);
      if (screen === 'forums') setForumProject(handle);
      if (screen === 'friends') setFriendHandle(handle);
      if (screen === 'messages') setMessageHandle(handle);
      setSelected('');
      setQuery('');
      setFilter('all');
      setSelectionMode(false);
      setSelectedIds([]);
      focusMain();
    });
  }, [runGuarded]);

  const openGame = useCallback((gameId, nextPanel = 'overview') => {
    runGuarded(() => {
      setPanel(nextPanel);
      focusPending.current = true;
      setSelected(gameId);
      setError('');
      setNotice('');
      focusMain();
    });
  }, [runGuarded, setError, setNotice]);

  const backToShelf = useCallback(() => {
    focusPending.current = true;
    setSelected('');
  }, []);

  const confirm = useCallback((title, text, action, label = 'Continue') => {
    setDialog({ kind: 'confirm', title, text, action, label });
  }, []);

  const importGame = useCallback(async (gameId, title) => {
    const entry = await mutate('import_executable', { gameId: gameId || null, title: title || null });
    if (entry && typeof entry === 'object') {
      setDialog(null);
      // Opening the game clears the banners, so the notice comes after it.
      if (!gameId) openGame(entry.gameId);
      setNotice(`${entry.title} added to your local library.`);
    }
    return entry;
  }, [mutate, setNotice, openGame]);

  const onSearch = useCallback((value) => {
    runGuarded(() => {
      setQuery(value);
      setSelectedIds([]);
      setSelected('');
      setTab((current) => (SEARCH_LEAVES.has(current) ? 'discover' : current));
    });
  }, [runGuarded]);

  // After a change of screen, game, collection or dialog: focus the main area once.
  useEffect(() => {
    if (focusPending.current && !dialog) {
      focusMain();
      focusPending.current = false;
    }
  }, [tab, selected, collection, dialog]);

  // Ctrl/Cmd+K focuses the search; Escape closes the game page when no dialog is open.
  useEffect(() => {
    const onKey = (event) => {
      if ((event.ctrlKey || event.metaKey) && String(event.key).toLowerCase() === 'k') {
        event.preventDefault();
        searchRef.current?.focus();
      } else if (event.key === 'Escape' && !document.querySelector('dialog[open]')) {
        setSelected('');
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  usePreviewReleases(tab, shell);

  const games = useMemo(() => withLocalGames(CATALOGUE, state), [state]);
  const filtered = useMemo(
    () => filterGames(games, state, { tab: collection ? 'collection' : tab, query, filter, collection }),
    [games, state, tab, query, filter, collection],
  );
  const context = useMemo(() => {
    const prefs = state.preferences;
    const entries = state.entries || [];
    const activeDownloads = (state.downloads || []).filter(isActiveJob);
    const updates = entries
      .map((entry) => ({ entry, release: state.releases?.[entry.gameId] }))
      .filter(({ entry, release }) => hasManagedUpdate(entry, release));
    return {
      ...shell,
      tab, query, filter, collection, selectionMode, selectedIds, dialog, selected, panel,
      forumProject, friendHandle, messageHandle, chartSelection, setChartSelection,
      setTab, setQuery, setFilter, setCollection, setSelectionMode, setSelectedIds, setDialog, setSelected,
      games, filtered, prefs, settings: prefs.settings,
      entry: (id) => entries.find((e) => e.gameId === id),
      running: (id) => (state.running || []).find((r) => r.gameId === id),
      activity: (id) => prefs.activity?.[id] || {},
      p: (id) => gamePreferences(state, id),
      activeDownloads, updates, importGame, nav, openGame, backToShelf, confirm, updateStatus,
    };
  }, [shell, state, tab, query, filter, collection, selectionMode, selectedIds, dialog, selected, panel,
    forumProject, friendHandle, messageHandle, chartSelection, games, filtered, importGame, nav, openGame,
    backToShelf, confirm, updateStatus]);

  const density = state.preferences.settings?.density === 'compact' ? 'compact' : 'comfortable';
  const animationKey = [tab, selected, collection, forumProject, friendHandle, messageHandle].join(':');
  const showGame = Boolean(selected && shell.loaded && games.some((g) => g.id === selected));

  return (
    <AppContext.Provider value={context}>
      <div className={`desktop-shell ${density}`}>
        <a className="skip" href="#content">Skip to content</a>
        <Sidebar animationKey={animationKey} updateStatus={updateStatus} />
        <div className="workspace">
          <Topbar searchRef={searchRef} onSearch={onSearch} />
          <main id="content" ref={mainRef} tabIndex={-1}>
            {!selected && COMMUNITY_SCREENS.includes(tab) ? <CommunityBar /> : null}
            {!shell.native ? <PreviewBanner /> : null}
            <Banners />
            <ScreenContent showGame={showGame} />
            <Footer />
          </main>
        </div>
        {shell.loaded ? <Dialogs /> : null}
      </div>
    </AppContext.Provider>
  );
}
