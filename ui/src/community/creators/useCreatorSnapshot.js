// The creators tab's snapshot. Each load has its own counter, so a reply that a newer load
// overtook never lands on what is shown; coming back to the window re-checks the account, and
// nothing polls while a change is pending. An update read is marked once per account.
import { useCallback, useEffect, useRef, useState } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';
import { EMPTY_SNAPSHOT, nextSnapshot, snapshotView, withUpdateRead } from './creatorsScreen.js';
import { useLatest } from '../../view/useLatest.js';

const visible = () => document.visibilityState === 'visible';

export function useCreatorSnapshot({ request, tab, search, refreshKey, marks, pollMs, flags, setError, onAccountChanged }) {
  const [snapshot, setSnapshot] = useState(EMPTY_SNAPSHOT);
  const [epoch, setEpoch] = useState(0);
  const [checking, setChecking] = useState(true);
  const [loading, setLoading] = useState(false);
  const [appliedRefresh, setAppliedRefresh] = useState(null);
  const snapshotCounter = useRef(0);
  const lastAccount = useRef(null);

  const loadSnapshot = useCallback(async ({ after = '', quiet = false } = {}) => {
    const counter = ++snapshotCounter.current;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    try {
      const reply = await request('snapshot', { view: snapshotView(tab), q: search, ...(after ? { after } : {}) });
      if (counter !== snapshotCounter.current) return;
      const replyAccount = reply?.accountKey ?? null;
      const accountChanged = replyAccount !== lastAccount.current;
      lastAccount.current = replyAccount;
      if (accountChanged) onAccountChanged();
      setSnapshot((current) => marks.applyTo(replyAccount, nextSnapshot(current, reply, { tab, after, accountChanged })));
      setEpoch((n) => n + 1);
      setAppliedRefresh(refreshKey);
      setChecking(false);
    } catch (failure) {
      if (counter !== snapshotCounter.current) return;
      setError(messageOf(failure));
      if (failure?.status === 401 || failure?.status === 403) {
        lastAccount.current = null;
        setSnapshot({ ...EMPTY_SNAPSHOT, tab });
      }
      setChecking(true);
    } finally {
      if (counter === snapshotCounter.current && !quiet) setLoading(false);
    }
  }, [request, tab, search, refreshKey, marks, setError, onAccountChanged]);
  const loadRef = useLatest(loadSnapshot);

  useEffect(() => {
    setChecking(true);
    loadSnapshot();
    return () => {
      snapshotCounter.current += 1;
    };
  }, [loadSnapshot]);

  useEffect(() => {
    const onFocus = () => {
      if (!visible()) return;
      setChecking(true);
      loadRef.current({ quiet: true });
    };
    window.addEventListener('focus', onFocus);
    const timer = setInterval(() => {
      if (visible() && document.hasFocus() && !flags.current.pending) loadRef.current({ quiet: true });
    }, pollMs);
    return () => {
      window.removeEventListener('focus', onFocus);
      clearInterval(timer);
    };
  }, [pollMs, flags]);

  const readUpdate = useCallback((update) => {
    const key = lastAccount.current;
    if (!marks.mark(key, update.id)) return;
    request('ack-update', { requestKey: newRequestKey(), accountKey: key, updateId: update.id })
      .then(() => {
        if (lastAccount.current === key) setSnapshot((current) => withUpdateRead(current, update.id));
      })
      .catch(() => marks.unmark(key, update.id));
  }, [request, marks]);

  return { snapshot, epoch, checking, loading, appliedRefresh, lastAccount, loadSnapshot, readUpdate };
}
