// The report, block, unblock and review actions: the dialog they open and what their outcome
// shows, for the account they were started under.
import { newRequestKey } from '../kit/lists.js';

const ACTION_NOTICES = {
  reported: 'Your selected message was reported privately.',
  resolved: 'Your review decision is saved.',
  unblocked: 'Member unblocked. No friendship was restored.',
};
const BLOCKED_NOTICE = 'Member blocked. New messages stop in both directions.';

export function useMessageActions(m, { loadInbox, loadThread }) {
  const { live, modal, setModal, setNotice, threadReply, onActionDirty, onActionPending } = m;
  const openAction = (type, payload, extra = {}) => setModal({ kind: 'action',
    action: { type, payload, accountKey: live.current.snapshot.accountKey, requestKey: newRequestKey(), ...extra } });
  const conversation = threadReply?.conversation || null;
  const threadAction = (type) => {
    if (!conversation) return;
    openAction(type, type === 'unblock' ? { conversationId: conversation.id, blockId: conversation.ownBlockId } : { conversationId: conversation.id });
  };
  const reloadOpenQuietly = () => {
    if (live.current.open) loadThread(live.current.query, { quiet: true });
  };
  const closeAction = (action) => {
    setModal(null);
    onActionDirty(false);
    onActionPending(false);
    if (action.type === 'unblock') reloadOpenQuietly();
  };
  const actionDone = (result, account) => {
    const action = modal?.action;
    setModal(null);
    onActionDirty(false);
    onActionPending(false);
    if (account === live.current.snapshot.accountKey) {
      setNotice(result?.replayed ? 'Your earlier action was saved. The conversation shows its current state.'
        : ACTION_NOTICES[result?.state] || BLOCKED_NOTICE);
      reloadOpenQuietly();
    } else {
      setNotice('The action was saved for your previous account.');
      if (action?.type === 'unblock') reloadOpenQuietly();
    }
    loadInbox({ quiet: true });
  };
  return { openAction, threadAction, closeAction, actionDone };
}
