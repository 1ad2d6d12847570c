// Loads the open conversation's history. A generation number orders thread traffic, so a late
// reply never lands in another conversation, nor one answered for another account.
import { useCallback } from 'react';
import { listOf } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';

export const CLOSES_THREAD = [401, 403, 404];

export function useThreadLoading(m, request, loadInbox) {
  const { live, historyRef, dropConversation, setThread, setThreadLoading, setError, setRecipient, setFirstUnread, setMode } = m;
  const loadThread = useCallback(async (query, { quiet = false } = {}) => {
    const state = live.current;
    const open = state.open;
    if (!open) return null;
    const generation = ++state.generation;
    state.threadLoad = generation;
    if (!quiet) setThreadLoading(true);
    try {
      const reply = await request('thread', { id: open.id, ...query });
      if (generation !== state.generation) return null;
      if (reply?.accountKey !== open.owner || state.snapshot.accountKey !== open.owner) {
        dropConversation(true);
        loadInbox({ quiet: true });
        return null;
      }
      const shown = { ...reply, items: listOf(reply.items) };
      setThread(shown);
      return shown;
    } catch (failure) {
      if (generation !== state.generation) return null;
      setError(messageOf(failure));
      if (CLOSES_THREAD.includes(failure?.status)) dropConversation();
      loadInbox({ quiet: true });
      return null;
    } finally {
      // Only the latest load ends the loading mark; a dropped conversation leaves nothing loading.
      if (state.threadLoad === generation) {
        state.threadLoad = 0;
        setThreadLoading(false);
      }
    }
  }, [live, request, dropConversation, loadInbox, setThread, setThreadLoading, setError]);

  const scrollHistory = useCallback((where) => requestAnimationFrame(() => {
    const node = historyRef.current;
    if (node) node.scrollTop = where === 'top' ? 0 : node.scrollHeight;
  }), [historyRef]);

  // Shows conversation `id` for `owner` in `mode`, leaving the draft as it is. The history shown
  // stays until the reply when it is the same conversation's.
  const showConversation = useCallback((id, owner, nextMode) => {
    const state = live.current;
    if (state.open?.id !== id || state.open.owner !== owner) setThread(null);
    state.open = { id, owner };
    setRecipient(null);
    setFirstUnread(null);
    setMode(nextMode, nextMode === 'unread' ? { focus: 'unread' } : {});
    return loadThread(state.query);
  }, [live, loadThread, setThread, setMode, setRecipient, setFirstUnread]);

  const page = async (query, nextMode, where) => {
    setMode(nextMode, query);
    if (nextMode === 'latest') setFirstUnread(null);
    const reply = await loadThread(query);
    if (reply) scrollHistory(where);
  };

  return { loadThread, scrollHistory, showConversation, page };
}
