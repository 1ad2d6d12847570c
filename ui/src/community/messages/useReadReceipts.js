// Tells the service which of the open conversation's messages arrived and which were read: read
// only while the conversation's end is in sight in a visible, focused window. Each mark is sent
// once; a failed one may be sent again.
import { useCallback, useEffect } from 'react';
import { listOf } from '../kit/lists.js';

export const visible = () => document.visibilityState !== 'hidden';

export function useReadReceipts(m, request, loadInbox) {
  const { live, historyRef, endRef, threadReply, setThread } = m;
  const acknowledge = useCallback(async (read) => {
    const state = live.current;
    const shown = state.thread;
    const open = state.open;
    const newest = listOf(shown?.items).at(-1);
    if (!open || !newest || open.owner !== state.snapshot.accountKey || shown?.conversation?.id !== open.id) return;
    if (read && (!visible() || !document.hasFocus() || !state.endVisible)) return;
    const key = `${open.owner}:${open.id}:${newest.id}:${read}`;
    const through = Number((read ? shown.conversation.readThrough : shown.conversation.deliveredThrough) ?? 0);
    if (state.acks.has(key) || through >= Number(newest.seq)) return;
    state.acks.add(key);
    try {
      const reply = await request('ack', { conversationId: open.id, messageId: newest.id, read, accountKey: open.owner });
      if (state.open?.id !== open.id || state.open.owner !== open.owner || state.snapshot.accountKey !== open.owner) return;
      const current = state.thread;
      if (current?.conversation?.id === open.id) {
        const raise = (field) => Math.max(Number(current.conversation[field] ?? 0), Number(reply?.[field] ?? 0));
        setThread({ ...current, conversation: { ...current.conversation, readThrough: raise('readThrough'), deliveredThrough: raise('deliveredThrough') } });
      }
      if (read) loadInbox({ quiet: true });
    } catch {
      state.acks.delete(key);
    }
  }, [live, request, loadInbox, setThread]);

  useEffect(() => {
    if (threadReply) acknowledge(false);
  }, [threadReply, acknowledge]);

  useEffect(() => {
    const node = endRef.current;
    const root = historyRef.current;
    live.current.endVisible = false;
    if (!node || !root || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver(([entry]) => {
      live.current.endVisible = entry.intersectionRatio >= 1;
      if (live.current.endVisible) acknowledge(true);
    }, { root, threshold: 1 });
    observer.observe(node);
    return () => observer.disconnect();
  }, [live, endRef, historyRef, threadReply, acknowledge]);

  useEffect(() => {
    const retry = () => acknowledge(true);
    window.addEventListener('focus', retry);
    document.addEventListener('visibilitychange', retry);
    return () => {
      window.removeEventListener('focus', retry);
      document.removeEventListener('visibilitychange', retry);
    };
  }, [acknowledge]);
}
