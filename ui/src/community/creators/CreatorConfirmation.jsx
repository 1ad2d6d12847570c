// The creators screen's own confirmations: follow, unfollow and report, each one change.
import { useId } from 'react';
import { ConfirmChangeDialog } from '../confirmed/ConfirmChangeDialog.jsx';
import { textOf } from '../storefront/storefrontText.js';

const REPORT_LIMITS = { min: 20, max: 1000 };

const COPY = {
  follow: {
    title: 'Follow this creator?', confirmLabel: 'Follow creator',
    text: 'Published updates will appear in your private creator feed. Your follow is separate from Friends and project follows.',
  },
  unfollow: {
    title: 'Unfollow this creator?', confirmLabel: 'Unfollow creator',
    text: 'This creator’s updates will leave your feed. You can follow them again later.',
  },
  report: {
    title: 'Report selected content', confirmLabel: 'Send private report',
    text: 'Only the selected public content and your reason are shared with moderators. Private workspace drafts are excluded.',
  },
};

export function CreatorConfirmation({ confirmation, reason, onReason, onClose, ...hookInputs }) {
  const reasonId = useId();
  const { action, target } = confirmation;
  const copy = COPY[action];
  const payload = action === 'report'
    ? () => ({ spaceId: target.spaceId, ...(target.updateId ? { updateId: target.updateId } : {}), contentVersion: target.contentVersion, reason })
    : { spaceId: target.spaceId };
  return (
    <ConfirmChangeDialog title={copy.title} action={action} payload={payload} confirmLabel={copy.confirmLabel} onClose={onClose} {...hookInputs}>
      <p>{copy.text}</p>
      {action === 'report' ? (
        <>
          <blockquote className="creator-quote">
            <strong>{textOf(target.title)}</strong>
            {target.body ? <p className="creator-update-body">{textOf(target.body)}</p> : null}
          </blockquote>
          <label htmlFor={reasonId}>Report reason</label>
          <textarea id={reasonId} required rows={4} minLength={REPORT_LIMITS.min} maxLength={REPORT_LIMITS.max} value={reason}
            onChange={(event) => onReason(event.target.value)} />
        </>
      ) : null}
    </ConfirmChangeDialog>
  );
}
