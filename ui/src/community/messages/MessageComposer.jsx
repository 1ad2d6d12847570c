// Writes one private message. A send carries the draft's account and a requestKey; its reply is
// checked against what was typed, and when the answer is lost or unclear the exact request is
// kept, read-only, until the service confirms it or the same request is sent again.
import { useEffect, useId, useRef, useState } from 'react';
import { newRequestKey } from '../kit/lists.js';
import { messageOf, outcomeUnknown, wasNeverSent } from '../kit/communityErrors.js';
import { codePointLength } from '../kit/textFormat.js';
import { MESSAGE_FIELD_UNITS, MESSAGE_LIMIT, fitsMessageLimit, isSavedMessage } from './messageRules.js';
import { useLatest } from '../../view/useLatest.js';


function ProjectPicker({ projects, value, disabled, onChange }) {
  const box = useRef(null);
  const id = useId();
  const chosen = value ? projects.find((p) => p?.id === value) : null;
  return (
    <details className="message-project-picker" ref={box}>
      <summary>{value ? String(chosen?.title ?? value) : 'Project context (optional)'}</summary>
      <div className="message-project-options">
        <label htmlFor={id}>Project context</label>
        <select id={id} value={value} disabled={disabled} onChange={(event) => {
          onChange(event.target.value);
          if (box.current) box.current.open = false;
        }}>
          <option value="">General conversation</option>
          {projects.map((project) => <option key={project.id} value={project.id}>{String(project.title ?? project.id)}</option>)}
        </select>
      </div>
    </details>
  );
}

export function MessageComposer({ draft, accountKey, profile, projects = [], request, onSaved, onDirty, onPending, canSend = true,
  suspended = false, peerIsFriend = false, unavailableReason = '' }) {
  const [body, setBody] = useState('');
  const [projectId, setProjectId] = useState('');
  const [share, setShare] = useState(false);
  const [sending, setSending] = useState(false);
  const [kept, setKept] = useState(null);
  const [error, setError] = useState('');
  const area = useRef(null);
  // The account connected now, for a failure that arrives after it changed.
  const connected = useLatest(accountKey);
  const id = useId();
  const ownAccount = draft.accountKey === accountKey;
  const readOnly = sending || Boolean(kept) || !ownAccount || suspended;
  const shared = Boolean(draft.identitySharedBySelf);
  const projectList = (Array.isArray(projects) ? projects : []).filter((p) => p && p.id);

  useEffect(() => { onDirty?.(Boolean(body.trim()) || Boolean(kept)); }, [body, kept, onDirty]);
  useEffect(() => { onPending?.(sending); }, [sending, onPending]);
  useEffect(() => () => {
    onDirty?.(false);
    onPending?.(false);
  }, [onDirty, onPending]);

  const finish = (saved, sent) => {
    setBody('');
    setProjectId('');
    setShare(false);
    setKept(null);
    setError('');
    onDirty?.(false);
    try {
      const done = onSaved?.(saved, sent.accountKey);
      done?.catch?.(() => setError('Your message was saved. Refresh the conversation to see it.'));
    } catch {
      setError('Your message was saved. Refresh the conversation to see it.');
    }
    requestAnimationFrame(() => area.current?.focus({ preventScroll: true }));
  };

  const checkKept = async () => {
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
  };

  const send = async (event) => {
    event?.preventDefault();
    if (sending || !ownAccount) return;
    if (kept && !canSend) {
      await checkKept();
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
      if (!isSavedMessage(saved, sent)) throw new Error('The saved message could not be confirmed. Keep this request for recovery.');
      finish(saved, sent);
    } catch (failure) {
      // Something that never left the page cannot have been saved: no lookup, and the draft stays editable.
      if (!wasNeverSent(failure) && sent.accountKey === connected.current && failure?.code !== 'request_changed') {
        try {
          const saved = await request('request', { key: sent.requestKey });
          if (isSavedMessage(saved, sent)) {
            finish(saved, sent);
            return;
          }
        } catch {
          // Nothing saved under this key: the send's own failure decides.
        }
      }
      setError(messageOf(failure));
      setKept(outcomeUnknown(failure) ? sent : null);
    } finally {
      setSending(false);
    }
  };

  const keyDown = (event) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing || event.keyCode === 229) return;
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
  const shownBody = kept ? kept.body : body;
  return (
    <form className="message-composer" onSubmit={send} aria-label="Write a private message">
      {!ownAccount ? (
        <p className="people-feedback error" role="alert">
          Your account changed. This draft belongs to {String(draft.displayName ?? '')}. Reconnect that account, or discard the draft before switching conversations.
        </p>
      ) : null}
      {error && !kept ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {kept ? (
        <details className="message-recovery">
          <summary>Message outcome unconfirmed · details</summary>
          <div className="message-recovery-content">
            {error ? <p>{error}</p> : null}
            <p>This message may already be sent. Retry the same request to confirm it; its text stays fixed until the result is known.</p>
          </div>
        </details>
      ) : null}
      {!canSend ? <p className="message-unavailable" role="status">{unavailableReason || 'Sending is unavailable. Your draft is kept.'}</p> : null}
      <label htmlFor={id} className="message-body-label">
        <span>Message</span> <span className="message-counter">{codePointLength(shownBody)}/{MESSAGE_LIMIT}</span>
      </label>
      <textarea id={id} ref={area} placeholder="Write a message…" maxLength={MESSAGE_FIELD_UNITS} readOnly={readOnly}
        value={shownBody} onChange={type} onKeyDown={keyDown} />
      <div className="message-composer-tools">
        <ProjectPicker projects={projectList} value={kept ? String(kept.projectId ?? '') : projectId} disabled={readOnly} onChange={setProjectId} />
        <button type="submit" className="people-button" disabled={disabled}>{label}</button>
      </div>
      {!shared ? (
        <label className="message-share">
          <input type="checkbox" checked={share} disabled={readOnly} onChange={(event) => setShare(event.target.checked)} />
          {' '}Share my contact name and handle with this member. My private bio and avatar stay private.
        </label>
      ) : null}
      <p className="message-send-as">
        Draft started as {String(draft.displayName ?? '')} · Enter to send, Shift+Enter for a new line.{policy}
      </p>
    </form>
  );
}
