// The snapshot of the curators tab shown. Every load has its own counter, so a late reply never
// lands on what is shown now; private tabs wait for the account to be checked again after the
// window comes back, and nothing polls while a change is pending.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listOf, newRequestKey } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';
import { mergeSnapshotPage } from './curatorLists.js';
import { useLatest } from '../../view/useLatest.js';

export const EMPTY_SNAPSHOT = Object.freeze({
  connected: false, needsCommunityGrant: false, accountKey: null, profile: null, isModerator: false, counts: { unread: 0 },
  items: [], nextCursor: null,
});

export function useCuratorSnapshot({ request, listView, search, language, unreadOnly, refreshKey, pollMs, pendingRef, mounted, setError,
  onAccountChanged }) {
  const [snapshot, setSnapshot] = useState(EMPTY_SNAPSHOT);
  const [snapshotTab, setSnapshotTab] = useState('');
  const [checking, setChecking] = useState(true);
  const [loading, setLoading] = useState(true);
  const [appliedKey, setAppliedKey] = useState(null);
  const [epoch, setEpoch] = useState(0);
  const snapshotSeq = useRef(0);
  const seenAccount = useRef(undefined);

  const loadSnapshot = useCallback(async ({ after = '', quiet = false } = {}) => {
    const seq = ++snapshotSeq.current;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    const data = { view: listView, q: search };
    if (language && listView !== 'workspaces') data.language = language;
    if (listView === 'feed' && unreadOnly) data.unread = '1';
    if (after) data.after = after;
    try {
      const reply = await request('snapshot', data);
      if (!mounted.current || seq !== snapshotSeq.current) return;
      const changed = seenAccount.current !== undefined && seenAccount.current !== (reply?.accountKey ?? null);
      seenAccount.current = reply?.accountKey ?? null;
      if (changed) onAccountChanged();
      setSnapshot((held) => ({
        ...EMPTY_SNAPSHOT, ...reply,
        counts: { ...EMPTY_SNAPSHOT.counts, ...(reply?.counts || {}) },
        items: after && !changed ? mergeSnapshotPage(held.items, listOf(reply?.items), listView) : listOf(reply?.items),
      }));
      setSnapshotTab(listView);
      setEpoch((value) => value + 1);
      setAppliedKey(refreshKey);
      setChecking(false);
    } catch (failure) {
      if (!mounted.current || seq !== snapshotSeq.current) return;
      setError(messageOf(failure));
      if (failure?.status === 401 || failure?.status === 403) {
        setSnapshot(EMPTY_SNAPSHOT);
        setSnapshotTab('');
      }
      setChecking(true);
    } finally {
      if (mounted.current && seq === snapshotSeq.current) setLoading(false);
    }
  }, [request, listView, search, language, unreadOnly, refreshKey, mounted, setError, onAccountChanged]);

  const latestLoad = useLatest(loadSnapshot);

  useEffect(() => {
    setChecking(true);
    loadSnapshot();
  }, [loadSnapshot]);

  // Coming back to the window re-checks the account before private content shows again.
  useEffect(() => {
    const again = () => {
      if (document.visibilityState === 'hidden') return;
      setChecking(true);
      latestLoad.current({ quiet: true });
    };
    window.addEventListener('focus', again);
    document.addEventListener('visibilitychange', again);
    const timer = setInterval(() => {
      if (document.visibilityState === 'hidden' || !document.hasFocus() || pendingRef.current) return;
      latestLoad.current({ quiet: true });
    }, pollMs);
    return () => {
      window.removeEventListener('focus', again);
      document.removeEventListener('visibilitychange', again);
      clearInterval(timer);
    };
  }, [pollMs, pendingRef]);

  const readable = (connecting) => !connecting && !checking && appliedKey === refreshKey && Boolean(snapshot.connected)
    && !snapshot.needsCommunityGrant;

  // A feed entry read: marked for the account that read it, and the snapshot asked again.
  const markReadFor = useCallback(async (account, eventId) => {
    try {
      await request('ack', { eventId, requestKey: newRequestKey(), accountKey: account });
    } catch {
      return false;
    }
    if (!mounted.current || seenAccount.current !== account) return false;
    setSnapshot((held) => ({ ...held, items: held.items.map((item) => (item?.eventId === eventId ? { ...item, unread: false } : item)) }));
    latestLoad.current({ quiet: true });
    return true;
  }, [request, mounted]);

  return { snapshot, snapshotTab, checking, loading, epoch, loadSnapshot, latestLoad, readable, markReadFor };
}
