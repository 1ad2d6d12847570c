// The messages page's dialogs: finding a member, an action on a message or conversation, and
// the moderators' report queue.
import { ConversationLookupDialog } from './ConversationLookupDialog.jsx';
import { MessageActionDialog } from './MessageActionDialog.jsx';
import { MessageReportQueue } from './MessageReportQueue.jsx';

export function MessagesDialogs({ m, request, avatarRequest, flows, actions }) {
  const { modal, setModal, snapshot, queueOpen, setQueueOpen } = m;
  return (
    <>
      {modal?.kind === 'lookup' ? (
        <ConversationLookupDialog key={modal.key} initialHandle={modal.handle} accountKey={snapshot.accountKey} request={request}
          avatarRequest={avatarRequest} onChoose={flows.chooseMember} onClose={() => setModal(null)} />
      ) : null}
      {modal?.kind === 'action' ? (
        <MessageActionDialog key={modal.action.requestKey} action={modal.action} accountKey={snapshot.accountKey} request={request}
          onClose={() => actions.closeAction(modal.action)} onDone={actions.actionDone} onDirty={m.onActionDirty}
          onPending={m.onActionPending} />
      ) : null}
      {queueOpen ? (
        <MessageReportQueue request={request} accountKey={snapshot.accountKey} onClose={() => setQueueOpen(false)}
          onReview={(report, decision) => {
            setQueueOpen(false);
            actions.openAction('moderate', { reportId: report.id, revision: report.revision, decision }, { report });
          }} />
      ) : null}
    </>
  );
}
