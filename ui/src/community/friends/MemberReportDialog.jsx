import { useId, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';

export function MemberReportDialog({ contact, otherAccount, pending, locked, feedback, onDirty, onSend, onClose }) {
  const [reason, setReason] = useState('');
  const id = useId();
  const submit = (event) => {
    event.preventDefault();
    if (!event.currentTarget.checkValidity() || otherAccount) return;
    onSend(reason);
  };
  return (
    <CommunityDialog title="Report member privately" onClose={onClose} canClose={!pending} className="friend-dialog">
      <p>
        Your report about <strong>{String(contact?.displayName ?? '')}</strong> goes to platform moderators. No private contact list
        is made public.
      </p>
      {otherAccount ? (
        <p className="people-feedback error" role="alert">
          This draft belongs to the previously connected account. Reconnect that account to send it, or copy your text before
          discarding it.
        </p>
      ) : null}
      <form className="people-report" onSubmit={submit}>
        <label htmlFor={id}>Reason for reporting</label>
        <textarea id={id} required minLength={20} maxLength={1000} rows={5} readOnly={otherAccount} value={reason}
          aria-describedby={`${id}-hint`} onChange={(event) => {
            setReason(event.target.value);
            onDirty(event.target.value !== '');
          }} />
        <p className="people-hint" id={`${id}-hint`}>20–1,000 characters. Include what happened and the context moderators need.</p>
        {feedback}
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={pending} onClick={onClose}>Cancel report</button>
          <button type="submit" className="people-button" disabled={pending || locked || otherAccount || reason.trim().length < 20}>
            {pending ? 'Sending…' : 'Send private report'}
          </button>
        </div>
      </form>
    </CommunityDialog>
  );
}
