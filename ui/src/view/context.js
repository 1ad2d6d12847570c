// The page contexts. `AppContext` carries the view: the state record, the shell flags, the
// navigation state and what is derived from them; it is renewed with every state read, so a
// component that reads `useView()` renders again with each one: no part of the page does, only
// tests that follow the whole view. `useViewPart(select)` reads only what `select` picks from the
// same view and renders again only when that changes; every part of the page reads through it. The actions
// (commands, navigation, setters) never change after the first render, so a component that
// reads only `useActions()` does not render again when a poll brings a new state.
import { createContext, useCallback, useContext, useRef, useSyncExternalStore } from 'react';
import { keepUnchanged } from '../data/state.js';

export const AppContext = createContext(null);
export const ActionsContext = createContext(null);
export const ViewStoreContext = createContext(null);

export const useView = () => useContext(AppContext);
export const useActions = () => useContext(ActionsContext);

/** The view as it stands and its subscribers; the shell sets it as each new view renders. */
export function createViewStore(view) {
  const listeners = new Set();
  let current = view;
  return {
    get: () => current,
    set: (next) => {
      current = next;
    },
    notify: () => listeners.forEach((listener) => listener()),
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/**
 * What `select` picks from the view; the component renders again only when the pick changes. A
 * pick equal in content to the last one is the last one, so a pick may be derived (a list, a
 * count) as long as it holds no functions or elements made anew.
 */
export function useViewPart(select) {
  const store = useContext(ViewStoreContext);
  const last = useRef(null);
  const selectRef = useRef(select);
  selectRef.current = select;
  const pick = useCallback(() => {
    const view = store.get();
    if (last.current && last.current.view === view && last.current.select === selectRef.current) return last.current.value;
    const value = selectRef.current(view);
    const kept = last.current ? keepUnchanged(last.current.value, value) : value;
    last.current = { view, select: selectRef.current, value: kept };
    return kept;
  }, [store]);
  return useSyncExternalStore(store.subscribe, pick, pick);
}
