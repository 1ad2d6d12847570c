// The dialog a discussion action opens: deleting, reporting, locking, or the moderators' queue.
import { ForumConfirmDialog, ForumLockDialog, ForumReportDialog } from './ForumDialogs.jsx';
import { ForumModeration } from './ForumModeration.jsx';

export function ForumMutationDialog({ loads, flows, setNotice }) {
  const { thread, loadThread } = loads;
  const { modal, setModal, pending, act, bound, openDiscussion } = flows;
  if (!modal) return null;
  const close = () => setModal(null);
  switch (modal.kind) {
    case 'delete-thread':
      return <ForumConfirmDialog title="Delete this discussion?" text="This removes the discussion from public view. You cannot undo deletion."
        action="Delete discussion" pending={pending} onClose={close}
        onConfirm={() => act('delete-thread', { threadId: thread.id, revision: thread.revision }, 'Your discussion was deleted.')} />;
    case 'delete-post':
      return <ForumConfirmDialog title="Delete your reply?" action="Delete reply" pending={pending} onClose={close}
        text="Your reply text will be deleted. A removed-reply marker stays in the conversation. You cannot undo this."
        onConfirm={() => act('delete-post', { threadId: thread.id, postId: modal.post.id, revision: modal.post.revision }, 'Your reply was deleted.')} />;
    case 'report':
      return <ForumReportDialog onClose={close}
        send={(reason) => bound('report', { targetType: modal.targetType, targetId: modal.targetId, reason })}
        onDone={() => {
          close();
          setNotice('Your report was sent privately to moderators.');
        }} />;
    case 'lock':
      return <ForumLockDialog locked={Boolean(thread?.locked)} onClose={close}
        send={(reason) => bound('lock', { threadId: thread.id, revision: thread.revision, locked: !thread.locked, reason })}
        onDone={() => {
          close();
          setNotice(thread.locked ? 'Discussion unlocked.' : 'Discussion locked.');
          loadThread();
        }} />;
    case 'moderation':
      return <ForumModeration request={bound} onClose={close} onOpen={(id) => {
        close();
        openDiscussion(id);
      }} />;
    default:
      return null;
  }
}
