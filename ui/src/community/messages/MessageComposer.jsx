// Writes one private message. A send carries the draft's account and a requestKey; its reply is
// checked against what was typed, and when the answer is lost or unclear the exact request is
// kept, read-only, until the service confirms it or the same request is sent again.
import { useEffect, useId, useRef, useState } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { outcomeUnknown, wasNeverSent } from '../kit/communityErrors.js';
import { codePointLength } from '../forums/forumText.js';
import { MESSAGE_FIELD_UNITS, MESSAGE_LIMIT, fitsMessageLimit, isSavedMessage } from './messageRules.js';

const messageOf = (failure) => (failure instanceof Error ? failure.message : String(failure));

export function MessageComposer({ draft, accountKey, profile, request, onSaved, onDirty, onPending, canSend = true,
  unavailableReason = '', peerIsFriend = false }) {
  const [body, setBody] = useState('');
  const [projectId] = useState('');
  const [share, setShare] = useState(false);
  const [sending, setSending] = useState(false);
  const [kept, setKept] = useState(null);
  const [error, setError] = useState('');
  const area = useRef(null);
  const id = useId();
  const ownAccount = draft.accountKey === accountKey;
  const readOnly = sending || Boolean(kept) || !ownAccount;
  const shared = Boolean(draft.identitySharedBySelf);

  useEffect(() => { onDirty?.(Boolean(body.trim()) || Boolean(kept)); }, [body, kept, onDirty]);
  useEffect(() => { onPending?.(sending); }, [sending, onPending]);
  useEffect(() => () => {
    onDirty?.(false);
    onPending?.(false);
  }, [onDirty, onPending]);

  const finish = (saved, sent) => {
    setBody('');
    setShare(false);
    setKept(null);
    setError('');
    onDirty?.(false);
    try {
      onSaved?.(saved, sent.accountKey);
    } catch {
      setError('Your message was saved. Refresh the conversation to see it.');
    }
    requestAnimationFrame(() => area.current?.focus({ preventScroll: true }));
  };

  const send = async (event) => {
    event?.preventDefault();
    if (sending || !ownAccount) return;
    if (kept && !canSend) {
      setSending(true);
      try {
        const saved = await request('request', { key: kept.requestKey });
        if (isSavedMessage(saved, kept)) finish(saved, kept);
        else setError('The original saved result could not be confirmed. Your exact request is kept.');
      } catch (failure) {
        setError(failure?.status === 404
          ? 'No saved result is available. Your original request is kept; restore sending permission before retrying it.'
          : messageOf(failure));
      } finally {
        setSending(false);
      }
      return;
    }
    if (!canSend || (!kept && !body.trim()) || (!shared && !share && !kept)) return;
    const sent = kept || {
      ...(draft.conversationId ? { conversationId: draft.conversationId } : { recipientId: draft.recipientId }),
      body, projectId, shareIdentity: shared || share, accountKey: draft.accountKey, requestKey: newRequestKey(),
    };
    setSending(true);
    setError('');
    try {
      const saved = await request('send', sent);
      if (!isSavedMessage(saved, sent)) throw Object.assign(new Error('The saved message could not be confirmed. Keep this request for recovery.'), { unconfirmed: true });
      finish(saved, sent);
    } catch (failure) {
      if (!wasNeverSent(failure) && draft.accountKey === accountKey && failure?.code !== 'request_changed') {
        try {
          const saved = await request('request', { key: sent.requestKey });
          if (isSavedMessage(saved, sent)) {
            finish(saved, sent);
            return;
          }
        } catch {
          // Not found: the outcome stays as the send left it.
        }
      }
      setError(messageOf(failure));
      if (failure?.unconfirmed || outcomeUnknown(failure)) setKept(sent);
      else setKept(null);
    } finally {
      setSending(false);
    }
  };

  const keyDown = (event) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    send();
  };
  const type = (event) => {
    if (fitsMessageLimit(event.target.value)) setBody(event.target.value);
  };

  const label = sending ? 'Sending…' : kept ? (canSend ? 'Retry same message' : 'Check saved result') : 'Send message';
  const disabled = sending || !ownAccount || (!canSend && !kept) || (!kept && (!body.trim() || (!shared && !share)));
  const policy = profile?.dmPolicy === 'nobody'
    ? ' Your inbox is closed; enable messages in profile settings to receive replies.'
    : profile?.dmPolicy === 'friends' && !peerIsFriend
      ? ' Your inbox accepts only friends. Add this member as a friend to receive replies.' : '';
  return (
    <form className="message-composer" onSubmit={send}>
      {!ownAccount ? (
        <p className="people-feedback error" role="alert">
          Your account changed. This draft belongs to {String(draft.displayName ?? '')}. Reconnect that account, or discard the draft before switching conversations.
        </p>
      ) : null}
      {error && !kept ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {kept ? (
        <details className="message-recovery" open>
          <summary>Message outcome unconfirmed · details</summary>
          <div className="message-recovery-content">
            {error ? <p>{error}</p> : null}
            <p>This message may already be sent. Retry the same request to confirm it; its text stays fixed until the result is known.</p>
          </div>
        </details>
      ) : null}
      {!canSend ? <p className="message-unavailable" role="status">{unavailableReason || 'Sending is unavailable. Your draft is kept.'}</p> : null}
      <label htmlFor={id} className="message-body-label">
        Message {codePointLength(kept ? kept.body : body)}/{MESSAGE_LIMIT}
      </label>
      <textarea id={id} ref={area} placeholder="Write a message…" maxLength={MESSAGE_FIELD_UNITS} readOnly={readOnly}
        value={kept ? kept.body : body} onChange={type} onKeyDown={keyDown} />
      <div className="message-composer-tools">
        {!shared ? (
          <label className="message-share">
            <input type="checkbox" checked={share} disabled={readOnly} onChange={(event) => setShare(event.target.checked)} />
            {' '}Share my contact name and handle with this member. My private bio and avatar stay private.
          </label>
        ) : null}
        <button type="submit" className="people-button" disabled={disabled}>{label}</button>
      </div>
      <p className="message-send-as">
        Draft started as {String(draft.displayName ?? '')} · Enter to send, Shift+Enter for a new line.{policy}
      </p>
    </form>
  );
}
