// Keeps the page current: the inbox is polled quietly and the open conversation watched, both
// paused while the window is hidden or a save or load is running.
import { useCallback, useEffect } from 'react';
import { listOf } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';
import { withDelivery } from './messageRules.js';
import { CLOSES_THREAD } from './useThreadLoading.js';
import { visible } from './useReadReceipts.js';

const lastSeqOf = (reply) => Number(listOf(reply?.items).at(-1)?.seq ?? 0);

export function useConversationWatch(m, request, { loadInbox, loadThread, scrollHistory }, pollMs) {
  const { live, dropConversation, setSnapshot, setThread, setError } = m;
  const watch = useCallback(async (open) => {
    const state = live.current;
    const generation = state.generation;
    state.watching = true;
    try {
      const reply = await request('watch', { id: open.id });
      if (generation !== state.generation || state.open?.id !== open.id) return;
      if (reply?.accountKey !== open.owner || state.snapshot.accountKey !== open.owner) {
        dropConversation(true);
        loadInbox({ quiet: true });
        return;
      }
      const { conversation, ...inbox } = reply;
      setSnapshot({ ...state.snapshot, ...inbox, accountKey: state.snapshot.accountKey, items: state.snapshot.items });
      const shown = state.thread;
      if (!shown || shown.conversation?.id !== open.id) return;
      const lastSeq = lastSeqOf(shown);
      const newer = Number(conversation?.latestSeq ?? 0) > lastSeq;
      if (newer && state.mode === 'latest' && state.endVisible && document.hasFocus()) {
        const reloaded = await loadThread({}, { quiet: true });
        if (reloaded) scrollHistory('bottom');
        return;
      }
      const merged = { ...shown.conversation, ...(conversation && typeof conversation === 'object' ? conversation : {}) };
      setThread({ ...shown, conversation: merged, nextAfter: newer ? lastSeq : shown.nextAfter, items: withDelivery(shown.items, merged) });
    } catch (failure) {
      if (generation !== state.generation || state.open?.id !== open.id) return;
      setError(messageOf(failure));
      if (CLOSES_THREAD.includes(failure?.status)) {
        dropConversation();
        loadInbox({ quiet: true });
      }
    } finally {
      state.watching = false;
    }
  }, [live, request, dropConversation, loadInbox, loadThread, scrollHistory, setSnapshot, setThread, setError]);

  useEffect(() => {
    const timer = setInterval(() => {
      const state = live.current;
      if (!visible() || state.composerPending || state.actionPending || state.watching || state.threadLoad) return;
      const inboxDue = !state.open || Date.now() - state.lastSnapshot >= Math.max(20000, pollMs);
      if (state.inFlight === 0 && !state.extraPage && !state.snapshot.nextCursor && inboxDue) loadInbox({ quiet: true });
      if (state.open) watch(state.open);
    }, pollMs);
    return () => clearInterval(timer);
  }, [live, pollMs, loadInbox, watch]);
}
