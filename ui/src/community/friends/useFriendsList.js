// The Friends list: loads of the current view and query (only the latest is applied), the
// extra pages merged by id, the reset when the connection changes, and the quiet poll that runs
// only while the page is visible, idle and showing a single complete page.
import { useCallback, useEffect, useRef, useState } from 'react';
import { mergeById, recordsOf } from '../kit/lists.js';
import { useLatest } from '../../view/useLatest.js';

export const INITIAL_FRIENDS = {
  connected: false, needsCommunityGrant: false, accountKey: null, profile: null,
  counts: { friends: 0, incoming: 0, outgoing: 0, blocked: 0 }, items: [], nextCursor: null,
};


function snapshotOf(reply, previousItems, appended) {
  const record = reply && typeof reply === 'object' ? reply : {};
  const items = recordsOf(record.items);
  return {
    ...INITIAL_FRIENDS,
    ...record,
    profile: record.profile && typeof record.profile === 'object' ? record.profile : null,
    counts: { ...INITIAL_FRIENDS.counts, ...(record.counts && typeof record.counts === 'object' ? record.counts : {}) },
    items: appended ? mergeById(previousItems, items) : items,
    nextCursor: typeof record.nextCursor === 'string' && record.nextCursor ? record.nextCursor : null,
  };
}

export function useFriendsList({ request, view, query, refreshKey, pollMs, pendingRef, onAccountChange }) {
  const [snapshot, setSnapshot] = useState(INITIAL_FRIENDS);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [firstLoadDone, setFirstLoadDone] = useState(false);
  const snapshotRef = useRef(INITIAL_FRIENDS);
  const loads = useRef(0);
  const loudLoads = useRef(0);
  const extraPage = useRef(false);
  const lastRefresh = useRef(refreshKey);
  const lastAccount = useRef({ seen: false, key: null });
  const accountChange = useLatest(onAccountChange);

  const store = (next) => {
    snapshotRef.current = next;
    setSnapshot(next);
  };

  const load = useCallback(async ({ after = '', quiet = false } = {}) => {
    const id = ++loads.current;
    const loud = quiet ? null : ++loudLoads.current;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    try {
      const reply = await request('snapshot', { view, q: query, after });
      if (id !== loads.current) return null;
      if (after) extraPage.current = true;
      else if (!quiet) extraPage.current = false;
      const next = snapshotOf(reply, snapshotRef.current.items, Boolean(after));
      store(next);
      const { seen, key } = lastAccount.current;
      lastAccount.current = { seen: true, key: next.accountKey };
      if (seen && key !== next.accountKey) accountChange.current?.(next.accountKey);
      return next;
    } catch (failure) {
      if (id === loads.current && !quiet) setError(failure.message);
      return null;
    } finally {
      if (loud !== null && loud === loudLoads.current) {
        setLoading(false);
        setFirstLoadDone(true);
      }
    }
  }, [request, view, query]);

  useEffect(() => {
    extraPage.current = false;
    if (lastRefresh.current === refreshKey) store({ ...snapshotRef.current, items: [], nextCursor: null });
    else {
      lastRefresh.current = refreshKey;
      store(INITIAL_FRIENDS);
    }
    load();
    return () => {
      loads.current += 1;
    };
  }, [load, refreshKey]);

  useEffect(() => {
    const timer = setInterval(() => {
      if (document.hidden || pendingRef.current || extraPage.current || snapshotRef.current.nextCursor) return;
      load({ quiet: true });
    }, pollMs);
    return () => clearInterval(timer);
  }, [load, pollMs, pendingRef]);

  return { snapshot, snapshotRef, loading, error, setError, load, firstLoadDone };
}
