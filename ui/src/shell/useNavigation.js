// Navigation inside `App`: the view (screen, open game, search, shelf filter, selection and the
// community handles) through `viewReducer`, the open dialog, the chart selection, the focus rule
// and the keyboard shortcuts. Navigation and opening a game pass through the leave guard.
import { useCallback, useEffect, useMemo, useReducer, useRef, useState } from 'react';
import { INITIAL_VIEW, viewFromStart, viewReducer } from './navigation.js';

export function useNavigation({ initialView, runGuarded, setError, setNotice }) {
  const [start] = useState(() => ({ ...INITIAL_VIEW, ...(initialView || {}) }));
  const [view, dispatchView] = useReducer(viewReducer, start, viewFromStart);
  const [dialog, setDialog] = useState(start.dialog || null);
  const [chartSelection, setChartSelection] = useState(start.chartSelection || null);
  const focusPending = useRef(false);
  const mainRef = useRef(null);
  const searchRef = useRef(null);
  const openGameId = useRef(view.selected);
  useEffect(() => {
    openGameId.current = view.selected;
  }, [view.selected]);

  const focusMain = useCallback(() => {
    mainRef.current?.focus({ preventScroll: true });
    window.scrollTo(0, 0);
  }, []);

  // A message belongs to the screen it was said on: moving to another screen or game, or back
  // to the shelf, clears it. A flow that moves on and then reports sets its message after moving.
  const moveTo = useCallback((action) => {
    focusPending.current = true;
    dispatchView(action);
    setError('');
    setNotice('');
  }, [setError, setNotice]);

  const nav = useCallback((screen, collection = '', handle = '') => {
    runGuarded(() => {
      moveTo({ type: 'navigated', screen, collection, handle });
      focusMain();
    });
  }, [runGuarded, focusMain, moveTo]);

  const openGame = useCallback((gameId, panel = 'overview') => {
    runGuarded(() => {
      moveTo({ type: 'game-opened', gameId, panel });
      focusMain();
    });
  }, [runGuarded, focusMain, moveTo]);

  const backToShelf = useCallback(() => moveTo({ type: 'game-closed' }), [moveTo]);

  const search = useCallback((query) => {
    runGuarded(() => dispatchView({ type: 'searched', query }));
  }, [runGuarded]);

  const confirm = useCallback((title, text, action, label = 'Continue') => {
    setDialog({ kind: 'confirm', title, text, action, label });
  }, []);

  // Plain setters of the view: no guard, no resets.
  const setters = useMemo(() => {
    const change = (key) => (value) => dispatchView({ type: 'changed', key, value });
    return {
      setScreen: change('screen'),
      setSelected: change('selected'),
      setQuery: change('query'),
      setFilter: change('filter'),
      setCollection: change('collection'),
      setSelectionMode: change('selectionMode'),
      setSelectedIds: change('selectedIds'),
    };
  }, []);

  // After a change of screen, game, collection or dialog: focus the main area once.
  useEffect(() => {
    if (focusPending.current && !dialog) {
      focusMain();
      focusPending.current = false;
    }
  }, [view.screen, view.selected, view.collection, dialog, focusMain]);

  // Ctrl/Cmd+K focuses the search; Escape closes the game page when no dialog is open.
  useEffect(() => {
    const onKey = (event) => {
      if ((event.ctrlKey || event.metaKey) && String(event.key).toLowerCase() === 'k') {
        event.preventDefault();
        searchRef.current?.focus();
      } else if (event.key === 'Escape' && !document.querySelector('dialog[open]')) {
        dispatchView({ type: 'game-closed' });
        if (openGameId.current) {
          setError('');
          setNotice('');
        }
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [setError, setNotice]);

  const actions = useMemo(() => ({
    nav, openGame, backToShelf, search, confirm, setDialog, setChartSelection, mainRef, searchRef, ...setters,
  }), [nav, openGame, backToShelf, search, confirm, setters]);

  return { view, dialog, chartSelection, actions };
}
