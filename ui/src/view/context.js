// The page contexts. The view (the state record, the shell flags, the navigation state and what
// is derived from them) is made anew with every state read and kept in the view store, which
// stays the same for the life of the page: `useViewPart(select)` reads what `select` picks from
// the view and renders again only when that changes; every part of the page reads through it. The
// actions (commands, navigation, setters) never change after the first render either, so a poll
// makes no new context value and a component that reads only `useActions()` does not render again
// when a poll brings a new state.
import { createContext, useContext, useLayoutEffect, useMemo, useRef, useSyncExternalStore } from 'react';
import { keepUnchanged } from '../data/state.js';

export const ActionsContext = createContext(null);
export const ViewStoreContext = createContext(null);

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
 * pick equal in content to the one on the page is that one, so a pick may be derived (a list, a
 * count) as long as it holds no functions or elements made anew.
 *
 * `from` (a function made once, not at each render) names the part of the view that `select`
 * reads, an object the shell makes anew only when what it holds changed: a new view whose part is
 * the same one does not run `select` at all. The cards of a large library read through it, so a
 * state read that moved nothing of theirs costs each of them a comparison, not a pick.
 */
export function useViewPart(select, from) {
  const store = useContext(ViewStoreContext);
  const subscribe = useMemo(() => {
    if (!from) return store.subscribe;
    return (listener) => {
      let seen = from(store.get());
      return store.subscribe(() => {
        const part = from(store.get());
        if (part === seen) return;
        seen = part;
        listener();
      });
    };
  }, [store, from]);
  // The pick on the page, recorded once it is committed; a render only reads it.
  const shown = useRef(undefined);
  // One reading per view for this `select`: React may ask several times for the same view.
  const pick = useMemo(() => {
    let read = null;
    return () => {
      const view = store.get();
      if (read?.view !== view) read = { view, value: keepUnchanged(shown.current, select(view)) };
      return read.value;
    };
  }, [store, select]);
  const value = useSyncExternalStore(subscribe, pick, pick);
  useLayoutEffect(() => {
    shown.current = value;
  }, [value]);
  return value;
}
