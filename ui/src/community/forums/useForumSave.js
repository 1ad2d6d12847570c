// Saving the composer's post. A new post carries one requestKey for the composer's whole life,
// so after a failure the service is asked whether that very request was saved before the member
// may post again; an edit carries the revision it started from and can adopt the latest one.
import { useRef, useState } from 'react';
import { messageOf } from '../kit/communityErrors.js';
import { newRequestKey } from '../kit/lists.js';

const INVALID_TEXT = 'Choose a project and add enough detail before posting.';
const CANNOT_EDIT = 'This post can no longer be edited by the connected account. Your draft is kept.';

export function useForumSave({ draft, request, form, valid, threadForm, editing, identityConfirmed, onDirty, onSaved, onAccountChanged,
  setError }) {
  const mode = draft.mode;
  const [revision, setRevision] = useState(() => Number((mode === 'edit-thread' ? draft.thread : draft.post)?.revision) || 0);
  const [saving, setSaving] = useState(false);
  const [showReview, setShowReview] = useState(false);
  const [latest, setLatest] = useState(null);
  const [saved, setSaved] = useState(null);
  const [savedOpen, setSavedOpen] = useState(false);
  const [failedNew, setFailedNew] = useState(false);
  const requestKey = useRef(draft.requestKey || newRequestKey()).current;

  const lookup = () => request('lookup', { kind: mode, key: requestKey });
  const findSaved = async () => {
    const found = await lookup();
    if (found) {
      setSaved(found);
      setSavedOpen(true);
    }
  };

  const submit = async (event) => {
    event?.preventDefault();
    if (saving || saved) return;
    if (!valid) {
      setError(INVALID_TEXT);
      return;
    }
    if (!identityConfirmed) return;
    const threadId = draft.thread?.id;
    let payload;
    if (threadForm) {
      payload = { ...form, ...(mode === 'edit-thread' ? { threadId, revision } : { requestKey }) };
    } else {
      payload = { threadId, body: form.body, ...(mode === 'edit-post' ? { postId: draft.post?.id, revision } : { requestKey }) };
    }
    setSaving(true);
    setError('');
    setShowReview(false);
    try {
      const reply = await request(mode, payload);
      onDirty?.(false);
      onSaved?.(reply, { mode });
    } catch (failure) {
      const message = messageOf(failure);
      setError(`${message} Your draft is still here.`);
      if (message.includes('Your account changed.')) onAccountChanged?.();
      if (editing && /changed|revision/i.test(message)) setShowReview(true);
      if (!editing) {
        setFailedNew(true);
        try {
          await findSaved();
        } catch {
          // Nothing saved under this request: the draft may be posted again.
        }
      }
    } finally {
      setSaving(false);
    }
  };

  const checkSaved = async () => {
    setSaving(true);
    try {
      await findSaved();
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setSaving(false);
    }
  };

  const reviewLatest = async () => {
    setSaving(true);
    try {
      const data = { id: draft.thread?.id, ...(mode === 'edit-post' ? { post: draft.post?.id } : {}) };
      const reply = await request('thread', data);
      const record = mode === 'edit-thread'
        ? reply?.thread
        : (Array.isArray(reply?.posts) ? reply.posts : []).find((post) => post?.id === draft.post?.id);
      if (!record?.mayEdit) throw new Error(CANNOT_EDIT);
      setLatest(record);
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setSaving(false);
    }
  };

  const adoptLatest = () => {
    setRevision(Number(latest.revision) || 0);
    setLatest(null);
    setShowReview(false);
    setError('');
  };

  return { saving, showReview, latest, setLatest, saved, savedOpen, setSavedOpen, failedNew, submit, checkSaved, reviewLatest,
    adoptLatest };
}
