// The page-side copy of the core's state document: the start-up read with the covers, the poll,
// and the release check at start. Every read of the state goes through the feed
// (data/stateFeed.js), which holds what the core last sent and merges what moved since.
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText, invoke, native } from '../host/bridge.js';
import { createEmptyState } from '../data/state.js';
import { createStateFeed } from '../data/stateFeed.js';
import { POLL_INTERVAL_MS } from '../data/config.js';
import { loadPreviewState } from '../preview/preview.js';
import { previewStorage } from './previewStorage.js';

function initialState() {
  const empty = createEmptyState();
  return native ? empty : loadPreviewState(empty, previewStorage());
}

export function usePolledState(setError) {
  const [state, setStateRaw] = useState(initialState);
  const [covers, setCovers] = useState({});
  const [loaded, setLoaded] = useState(false);
  const stateRef = useRef(state);
  const feed = useRef(null);
  if (!feed.current) feed.current = createStateFeed(invoke);

  const setState = useCallback((update) => {
    setStateRaw((previous) => {
      const next = typeof update === 'function' ? update(previous) : update;
      stateRef.current = next;
      return next;
    });
  }, []);

  // The record as it is now, for edits computed from it between renders.
  const readState = useCallback(() => stateRef.current, []);

  // The polling loop's read, which the window's host asks for at once when the state changed.
  const tick = useRef(() => {});

  // `poll`: a tick of the polling loop, which the bridge may answer from the copy it holds.
  // A read made before a command's effect, and a tick while a read is on its way, give nothing:
  // the one would take back what the command's success shows, the other would gather reads.
  const read = useCallback(async (includeReleases, poll) => {
    if (!native) return;
    const next = await feed.current.read({ shown: stateRef.current, includeReleases, poll, onChange: () => tick.current() });
    if (next) setState(next);
  }, [setState]);

  const refresh = useCallback((includeReleases = true) => read(includeReleases, false), [read]);

  // Start-up: the first full read, then the covers; the poll reads without releases meanwhile.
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
    tick.current = () => {
      if (!live) return;
      read(false, true).catch((failure) => live && setError(failureText(failure)));
    };
    const timer = setInterval(() => tick.current(), POLL_INTERVAL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [read, refresh, setError]);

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
  }, [loaded, checkUpdatesOnStart, offline, refresh, setError]);

  return { state, covers, loaded, setState, setCovers, readState, refresh };
}
