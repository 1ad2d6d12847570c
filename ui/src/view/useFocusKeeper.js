// A command that moves, disables or removes the control it was started from would drop the
// keyboard focus to the top of the page: the ring vanishes and a screen reader falls silent. The
// screen says, as the command starts, where the focus belongs once its outcome shows (`keep`
// takes a function giving the candidates in the order they are wanted: the same control, a
// neighbour, a heading). After every render of the screen until `settle` has been called and the
// renders it brings are done, a focus that was lost (on the page's body, on a control that became
// disabled, on one no longer on the page) goes to the first candidate that can take it; a focus
// the user moved elsewhere is left where it is.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';

const canTakeFocus = (node) => Boolean(node?.isConnected) && !node.disabled;

function focusIsLost() {
  const active = document.activeElement;
  return !active || active === document.body || Boolean(active.disabled) || !active.isConnected;
}

export function useFocusKeeper() {
  const wanted = useRef(null);
  const [, setSettled] = useState(0);
  useLayoutEffect(() => {
    const current = wanted.current;
    if (!current) return;
    // A focus the keeper placed moves on to a better candidate that has come since.
    const placedHere = current.placed && document.activeElement === current.placed;
    if (focusIsLost() || placedHere) {
      const best = current.candidates().find(canTakeFocus);
      if (best && best !== document.activeElement) {
        best.focus();
        current.placed = best;
      }
    }
    // The components that read the view render the command's outcome in a commit of their own,
    // right after the one that brought it: the keeper stays until that has run too.
    if (current.settled) setTimeout(() => {
      if (wanted.current === current) wanted.current = null;
    });
  });
  const keep = useCallback((candidates) => {
    wanted.current = { candidates, settled: false, placed: null };
  }, []);
  // The command is over: one more look once its outcome has rendered, then the focus is the user's.
  const settle = useCallback(() => {
    if (wanted.current) wanted.current.settled = true;
    setSettled((round) => round + 1);
  }, []);
  return useMemo(() => ({ keep, settle }), [keep, settle]);
}

/**
 * Callback refs kept by a row's key and a control's name, each the same function across renders,
 * and the element each holds: where a keeper finds a row's controls.
 */
export function useControlRefs() {
  const [refs] = useState(() => {
    const nodes = new Map();
    const callbacks = new Map();
    const id = (key, name) => `${key}\n${name}`;
    return {
      ref: (key, name) => {
        const at = id(key, name);
        if (!callbacks.has(at)) {
          callbacks.set(at, (node) => {
            if (node) nodes.set(at, node);
            else nodes.delete(at);
          });
        }
        return callbacks.get(at);
      },
      get: (key, name) => nodes.get(id(key, name)) ?? null,
    };
  });
  return refs;
}
