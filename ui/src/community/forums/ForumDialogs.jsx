// The Discussions screen's small dialogs: a confirmation, a private report and a moderator lock.
import { useId, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { messageOf } from '../kit/communityErrors.js';

export function ForumConfirmDialog({ title, text, action, pending, onConfirm, onClose }) {
  return (
    <CommunityDialog title={title} onClose={onClose} canClose={!pending}>
      <p>{text}</p>
      <div className="people-dialog-actions">
        <button type="button" className="people-button secondary" disabled={pending} onClick={onClose}>Cancel</button>
        <button type="button" className="people-button" disabled={pending} onClick={onConfirm}>{action}</button>
      </div>
    </CommunityDialog>
  );
}

/** A reason of `min` to 1,000 characters sent with `send(reason)`; the dialog shows its failure. */
function ReasonDialog({ title, intro, label, rows, min, hint, cancel, submit, send, onClose, onDone }) {
  const [reason, setReason] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const id = useId();
  const enough = reason.trim().length >= min;
  const run = async (event) => {
    event.preventDefault();
    if (saving || !enough) return;
    setSaving(true);
    setError('');
    try {
      await send(reason.trim());
      onDone();
    } catch (failure) {
      setError(messageOf(failure));
      setSaving(false);
    }
  };
  return (
    <CommunityDialog title={title} onClose={onClose} canClose={!saving}>
      <form onSubmit={run}>
        <p>{intro}</p>
        <label htmlFor={id}>{label}</label>
        <textarea id={id} required minLength={min} maxLength={1000} rows={rows} value={reason} readOnly={saving}
          onChange={(event) => setReason(event.target.value)} />
        {hint ? <p className="forum-composer-help">{hint}</p> : null}
        {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={saving} onClick={onClose}>{cancel}</button>
          <button type="submit" className="people-button" disabled={saving || !enough}>{saving ? submit.busy : submit.label}</button>
        </div>
      </form>
    </CommunityDialog>
  );
}

export function ForumReportDialog({ send, onClose, onDone }) {
  return (
    <ReasonDialog title="Report this post" rows={5} min={20} label="Reason for reporting"
      intro="Explain what needs a moderator’s attention. Reports stay private and are not sent to the author."
      hint="20–1,000 characters. Include the context needed for a review." cancel="Cancel report"
      submit={{ label: 'Send private report', busy: 'Sending…' }} send={send} onClose={onClose} onDone={onDone} />
  );
}

export function ForumLockDialog({ locked, send, onClose, onDone }) {
  const title = locked ? 'Unlock discussion' : 'Lock discussion';
  const first = locked ? 'Unlocking reopens replies and author edits.'
    : 'Locking closes replies and edits for normal members. Moderators can still post a note.';
  return (
    <ReasonDialog title={title} rows={4} min={10} label="Moderation reason"
      intro={`${first} Your reason is recorded in the moderation audit.`}
      hint={null} cancel="Cancel" submit={{ label: title, busy: 'Saving…' }}
      send={send} onClose={onClose} onDone={onDone} />
  );
}
