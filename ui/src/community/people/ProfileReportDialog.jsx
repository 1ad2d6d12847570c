import { useId, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';

export function ProfileReportDialog({ profile, request, onClose, onSent }) {
  const [reason, setReason] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const id = useId();
  const submit = async (event) => {
    event.preventDefault();
    if (sending || !event.currentTarget.checkValidity()) return;
    setSending(true);
    setError('');
    try {
      await request('report', { handle: profile.handle, reason });
      onSent();
    } catch (failure) {
      setError(failure.message);
      setSending(false);
    }
  };
  return (
    <CommunityDialog title={`Report @${profile.handle}`} onClose={onClose} canClose={!sending}>
      <p>Tell the moderation team what needs attention. Your report is private and is not sent to this member.</p>
      <form className="people-report" onSubmit={submit}>
        <label htmlFor={id}>Reason for reporting</label>
        <textarea id={id} required minLength={20} maxLength={1000} rows={5} disabled={sending} value={reason}
          aria-describedby={`${id}-hint`} onChange={(event) => setReason(event.target.value)} />
        <p className="people-hint" id={`${id}-hint`}>20–1,000 characters. Include enough context for a review.</p>
        {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={sending} onClick={onClose}>Cancel report</button>
          <button type="submit" className="people-button" disabled={sending}>{sending ? 'Sending…' : 'Send private report'}</button>
        </div>
      </form>
    </CommunityDialog>
  );
}
