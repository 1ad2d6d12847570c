// Opening a conversation, starting a new one with a member, and what follows a saved message or
// a restored draft. Each keeps the draft with the account it started under.
import { useEffect } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';

export function useConversationFlows(m, request, { loadInbox, showConversation, scrollHistory }, { onConnect, onProfileSetup, initialHandle }) {
  const { live, leave: { guard }, loading, snapshot, setModal, setDraft, setThread, setRecipient, setFirstUnread, setNotice, setError,
    setRestoring, dropConversation, onComposerDirty } = m;

  const openConversation = (id, nextMode) => guard(async () => {
    const state = live.current;
    setModal(null);
    setDraft(null);
    setThread(null);
    onComposerDirty(false);
    const reply = await showConversation(id, state.snapshot.accountKey, nextMode);
    if (!reply) return;
    const items = reply.items;
    if (nextMode === 'unread' && items.length) {
      // Later reloads keep this window rather than jumping to the newest messages.
      state.query = items[0].seq > 1 ? { after: items[0].seq - 1 } : { before: items.at(-1).seq + 1 };
    }
    const readThrough = Number(reply.conversation?.readThrough ?? 0);
    setFirstUnread(items.find((message) => !message.isSelf && message.seq > readThrough)?.seq ?? null);
    setDraft({ id: newRequestKey(), accountKey: reply.accountKey, displayName: String(reply.profile?.displayName ?? ''),
      conversationId: reply.conversation?.id, identitySharedBySelf: Boolean(reply.conversation?.identitySharedBySelf) });
    scrollHistory(nextMode === 'unread' ? 'top' : 'bottom');
  });

  const newMessage = (handle = '') => {
    const state = live.current;
    if (!state.snapshot.connected) return onConnect();
    if (!state.snapshot.profile) return onProfileSetup();
    return guard(() => {
      setDraft(null);
      onComposerDirty(false);
      setModal({ kind: 'lookup', handle, key: newRequestKey() });
    });
  };

  useEffect(() => {
    const state = live.current;
    if (loading || state.initialHandled || !initialHandle || !snapshot.connected || !snapshot.profile) return;
    state.initialHandled = true;
    newMessage(initialHandle);
  }); // eslint-disable-line react-hooks/exhaustive-deps

  const chooseMember = (found) => {
    setModal(null);
    if (found.conversationId) {
      openConversation(found.conversationId, 'latest');
      return;
    }
    const state = live.current;
    state.generation += 1;
    state.open = null;
    setThread(null);
    setFirstUnread(null);
    setRecipient(found);
    setDraft({ id: newRequestKey(), recipientId: found.recipientId, accountKey: state.snapshot.accountKey,
      displayName: String(state.snapshot.profile?.displayName ?? ''), identitySharedBySelf: false });
  };

  const saved = async (message, account) => {
    const state = live.current;
    if (account !== state.snapshot.accountKey) {
      setDraft(null);
      setNotice('The message was saved for your previously connected account.');
      loadInbox({ quiet: true });
      return;
    }
    const reply = await showConversation(message.conversationId, account, 'latest');
    if (reply) {
      const conversationId = reply.conversation?.id ?? message.conversationId;
      setDraft((current) => {
        if (!current) {
          return { id: newRequestKey(), accountKey: reply.accountKey, displayName: String(reply.profile?.displayName ?? ''), conversationId,
            identitySharedBySelf: Boolean(reply.conversation?.identitySharedBySelf) };
        }
        const { recipientId, ...kept } = current; // eslint-disable-line no-unused-vars
        return { ...kept, conversationId, identitySharedBySelf: true };
      });
    }
    setNotice('Message saved. Delivery and read state update only after the other participant acknowledges it.');
    loadInbox({ quiet: true });
    scrollHistory('bottom');
  };

  const restore = async () => {
    const state = live.current;
    const original = state.draft;
    if (!original) return;
    setRestoring(true);
    setError('');
    try {
      let conversationId = original.conversationId || '';
      let found = null;
      if (!conversationId) {
        found = await request('lookup', { recipientId: original.recipientId });
        if (found?.accountKey !== original.accountKey || state.snapshot.accountKey !== original.accountKey) return;
        conversationId = found.conversationId || '';
      }
      if (conversationId) {
        const reply = await showConversation(conversationId, original.accountKey, 'latest');
        if (reply) {
          setDraft((current) => (current?.id === original.id ? { ...current, conversationId: reply.conversation?.id ?? conversationId,
            identitySharedBySelf: Boolean(reply.conversation?.identitySharedBySelf) } : current));
        }
      } else {
        state.generation += 1;
        state.open = null;
        setThread(null);
        setRecipient(found);
      }
      setNotice('Conversation restored for the original account. Your draft is kept; nothing was sent.');
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setRestoring(false);
    }
  };

  const back = () => guard(() => {
    dropConversation(false);
    onComposerDirty(false);
  });

  return { openConversation, newMessage, chooseMember, saved, restore, back };
}
