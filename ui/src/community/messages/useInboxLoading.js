// Loads the inbox, page by page, for whichever account the reply names: a change of account
// drops the open conversation. A new refresh key starts over from an empty inbox.
import { useCallback, useEffect } from 'react';
import { listOf, mergeById } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';
import { EMPTY } from './useMessagesState.js';

const ACCOUNT_CHANGED = 'Your account changed. Earlier history is hidden; a private draft stays associated with its original account.';

export function useInboxLoading(m, request, refreshKey) {
  const { live, dropConversation, setSnapshot, setLoading, setError, setNotice } = m;
  const loadInbox = useCallback(async ({ after = '', quiet = false, reset = false } = {}) => {
    const state = live.current;
    const counter = ++state.snapshotCounter;
    state.inFlight += 1;
    if (!quiet) {
      setLoading(true);
      setError('');
    }
    try {
      // Read at the moment of the call: a quiet poll sends whatever is typed too.
      const reply = await request('snapshot', { q: state.searchText, after });
      if (counter !== state.snapshotCounter) return;
      const previous = state.snapshot;
      const key = reply?.accountKey ?? null;
      const sameAccount = previous.accountKey === key;
      if (previous.accountKey && !sameAccount) {
        dropConversation();
        state.acks.clear();
        setNotice(ACCOUNT_CHANGED);
      }
      state.extraPage = Boolean(after) && sameAccount && !reset;
      const items = after && sameAccount ? mergeById(previous.items, listOf(reply?.items)) : listOf(reply?.items);
      state.lastSnapshot = Date.now();
      setSnapshot({ ...EMPTY, ...(reply && typeof reply === 'object' ? reply : {}), accountKey: key, items });
    } catch (failure) {
      if (counter !== state.snapshotCounter) return;
      setError(messageOf(failure));
      if (failure?.status === 401 || failure?.status === 403) {
        setSnapshot(EMPTY);
        dropConversation();
      }
    } finally {
      state.inFlight -= 1;
      if (counter === state.snapshotCounter) setLoading(false);
    }
  }, [live, request, dropConversation, setSnapshot, setLoading, setError, setNotice]);

  useEffect(() => {
    const state = live.current;
    if (state.refreshKey !== refreshKey) {
      state.refreshKey = refreshKey;
      dropConversation();
      state.acks.clear();
      setSnapshot(EMPTY);
      setNotice('');
    }
    loadInbox({ reset: true });
    return () => {
      state.snapshotCounter += 1;
    };
  }, [live, refreshKey, loadInbox, dropConversation, setSnapshot, setNotice]);

  return loadInbox;
}
