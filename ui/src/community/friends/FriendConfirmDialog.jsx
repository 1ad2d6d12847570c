import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { FriendContact } from './FriendContact.jsx';

export const CONFIRMATIONS = {
  remove: {
    title: 'Remove this friend?',
    text: 'This removes the friendship for both of you. A new request must be accepted before you are friends again.',
    confirm: 'Remove friend',
  },
  block: {
    title: 'Block this member?',
    text: 'This blocks friend requests and removes any friendship or pending invitation between you. Unblocking does not restore them.',
    confirm: 'Block member',
  },
  unblock: {
    title: 'Unblock this member?',
    text: 'This allows friend requests again. It does not recreate a friendship or an old invitation.',
    confirm: 'Unblock member',
  },
};

export function FriendConfirmDialog({ action, contact, avatarRequest, pending, feedback, onConfirm, onClose }) {
  const copy = CONFIRMATIONS[action];
  return (
    <CommunityDialog title={copy.title} onClose={onClose} canClose={!pending} className="friend-dialog">
      <FriendContact contact={contact} avatarRequest={avatarRequest} compact />
      <p>{copy.text}</p>
      {feedback}
      <div className="people-dialog-actions">
        <button type="button" className="people-button secondary" disabled={pending} onClick={onClose}>Keep as it is</button>
        <button type="button" className="people-button" disabled={pending} onClick={onConfirm}>{pending ? 'Saving…' : copy.confirm}</button>
      </div>
    </CommunityDialog>
  );
}
