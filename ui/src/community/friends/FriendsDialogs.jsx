// The Friends screen's dialogs: adding a friend, reporting a member, and confirming a change.
import { AddFriendDialog } from './AddFriendDialog.jsx';
import { FriendConfirmDialog } from './FriendConfirmDialog.jsx';
import { MemberReportDialog } from './MemberReportDialog.jsx';

const confirmPayload = (m) => (m.action === 'unblock' ? { blockId: m.row.id } : { relationshipId: m.row.id, revision: m.row.revision });

export function FriendsDialogs({ modal, snapshot, request, avatarRequest, pending, locked, feedback, mutate, setDirty, closeModal }) {
  if (modal?.kind === 'add') {
    return (
      <AddFriendDialog initialHandle={modal.handle} request={request} avatarRequest={avatarRequest} own={snapshot.profile} pending={pending}
        locked={locked} feedback={feedback} onRun={(action, payload) => mutate(action, { ...payload, accountKey: modal.accountKey })}
        onClose={closeModal} />
    );
  }
  if (modal?.kind === 'report') {
    return (
      <MemberReportDialog contact={modal.row.contact} otherAccount={modal.accountKey !== snapshot.accountKey} pending={pending}
        locked={locked} feedback={feedback} onDirty={setDirty} onClose={closeModal}
        onSend={(reason) => mutate('report', { ...modal.payload, reason, accountKey: modal.accountKey }, modal.requestKey)} />
    );
  }
  if (modal?.kind === 'confirm') {
    return (
      <FriendConfirmDialog action={modal.action} contact={modal.row.contact} avatarRequest={avatarRequest} pending={pending}
        feedback={feedback} onClose={closeModal}
        onConfirm={() => mutate(modal.action, { ...confirmPayload(modal), accountKey: modal.accountKey }, modal.requestKey)} />
    );
  }
  return null;
}
