// Block, unblock, a private report or a moderator's decision, bound to the account that opened
// it. Its requestKey is fixed for its life, so a retry is the same action; when the reply is
// lost the service is asked for the saved result before anything is shown as failed.
import { useEffect, useId, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { messageOf, outcomeUnknown, wasNeverSent } from '../kit/communityErrors.js';
import { useCommunityLeaveGuard } from '../kit/useCommunityLeaveGuard.jsx';

const EXPECTED_STATE = { report: 'reported', moderate: 'resolved', unblock: 'unblocked', block: 'blocked' };
const COPY = {
  report: { title: 'Report message privately', cancel: 'Cancel report', submit: 'Send private report', label: 'Reason for reporting', min: 20,
    guard: 'Keep your private report?' },
  moderate: { title: 'Review reported message', cancel: 'Cancel review', submit: 'Save review decision', label: 'Decision note', min: 10,
    guard: 'Keep your review note?' },
  unblock: { title: 'Unblock this member?', cancel: 'Keep as it is', submit: 'Unblock member', guard: 'Keep your review note?',
    text: 'Your block is removed. Their inbox preferences and any block they set still apply. No friendship or pending request is restored.' },
  block: { title: 'Block this member?', cancel: 'Keep as it is', submit: 'Block member', guard: 'Keep your review note?',
    text: 'New messages and friend requests stop in both directions. The existing conversation stays in your history. Unblocking later restores no friendship.' },
};
const TEXT_LIMIT = 1000;

function Quoted({ body }) {
  return <blockquote className="message-report-quote">{String(body ?? '')}</blockquote>;
}

export function MessageActionDialog({ action, accountKey, request, onClose, onDone, onDirty, onPending }) {
  const copy = COPY[action.type];
  const [text, setText] = useState('');
  const [saving, setSaving] = useState(false);
  const [kept, setKept] = useState(null);
  const [error, setError] = useState('');
  const id = useId();
  const accountChanged = accountKey !== action.accountKey;
  const leave = useCommunityLeaveGuard(null, setError, {
    title: copy.guard,
    text: 'Keep editing, or discard this draft and close. Discarding does not undo an action that may already have been saved.',
  });
  const dirty = Boolean(text.trim()) || Boolean(kept);

  useEffect(() => {
    leave.setDirty(dirty);
    onDirty?.(dirty);
  }, [dirty]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    leave.setPending(saving);
    onPending?.(saving);
  }, [saving]); // eslint-disable-line react-hooks/exhaustive-deps

  const finish = (result) => {
    leave.setDirty(false);
    onDirty?.(false);
    try {
      onDone(result, action.accountKey);
    } catch {
      setError('Your action was saved. Refresh to see its current state.');
    }
  };

  const submit = async (event) => {
    event.preventDefault();
    if (saving || accountChanged) return;
    const sent = kept || {
      ...action.payload,
      ...(action.type === 'report' ? { reason: text } : action.type === 'moderate' ? { note: text } : {}),
      requestKey: action.requestKey,
      accountKey: action.accountKey,
    };
    setSaving(true);
    setError('');
    try {
      const result = await request(action.type, sent);
      setSaving(false);
      finish(result);
    } catch (failure) {
      if (!wasNeverSent(failure) && accountKey === action.accountKey && failure?.code !== 'request_changed') {
        try {
          const saved = await request('request', { key: action.requestKey });
          if (saved?.state === EXPECTED_STATE[action.type]) {
            setSaving(false);
            finish({ ...saved, replayed: true });
            return;
          }
        } catch {
          // Nothing saved under this key: the action's own failure decides.
        }
      }
      setError(messageOf(failure));
      setKept(outcomeUnknown(failure) ? sent : null);
      setSaving(false);
    }
  };

  const min = copy.min || 0;
  const written = kept ? String(kept.reason ?? kept.note ?? '') : text;
  const tooShort = min > 0 && written.trim().length < min;
  const label = saving ? 'Saving…' : kept ? 'Retry same action' : copy.submit;
  const close = () => leave.guard(onClose);
  let body;
  if (accountChanged) {
    body = (
      <p className="people-feedback error" role="alert">
        Your account changed. Reconnect the account that opened this action, or discard the draft before starting another.
      </p>
    );
  } else if (action.type === 'report') {
    body = (
      <>
        <p>Only this selected message, its project context and your reason are shared with platform moderators. The rest of the conversation stays private.</p>
        <Quoted body={action.message?.body} />
      </>
    );
  } else if (action.type === 'moderate') {
    body = (
      <>
        <p>Your decision applies to this submitted evidence. It grants no access to the private conversation.</p>
        <Quoted body={action.report?.body} />
        <p className="message-report-reason">{String(action.report?.reason ?? '')}</p>
      </>
    );
  } else body = <p>{copy.text}</p>;

  return (
    <>
      <CommunityDialog title={copy.title} onClose={close} canClose={!saving} suspended={Boolean(leave.dialog)} className="message-action-dialog">
        {body}
        <form onSubmit={submit}>
          {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
          {kept ? <p className="message-unavailable">This action may already be saved. Retry the same request to confirm its outcome. Its contents stay fixed.</p> : null}
          {min ? (
            <div className="message-action-text">
              <label htmlFor={id}>{copy.label}</label>
              <textarea id={id} required minLength={min} maxLength={TEXT_LIMIT} rows={5} value={written}
                readOnly={saving || Boolean(kept) || accountChanged} aria-describedby={`${id}-hint`}
                onChange={(event) => setText(event.target.value)} />
              <p className="people-hint" id={`${id}-hint`}>{min}–{TEXT_LIMIT} characters. Include the context needed to review this evidence.</p>
            </div>
          ) : null}
          <div className="people-dialog-actions">
            <button type="button" className="people-button secondary" disabled={saving} onClick={close}>{copy.cancel}</button>
            <button type="submit" className="people-button" disabled={saving || accountChanged || tooShort}>{label}</button>
          </div>
        </form>
      </CommunityDialog>
      {leave.dialog}
    </>
  );
}
