// Writes a new discussion, a reply, or an edit of either. A new post carries one requestKey for
// the composer's whole life, so after a failure the composer asks the service whether that very
// request was saved before the member may post again; an edit carries the revision it started
// from and can adopt the latest one after a conflict.
import { useEffect, useId, useRef, useState } from 'react';
import { ForumComposerDialogs } from './ForumComposerDialogs.jsx';
import { ForumComposerFields } from './ForumComposerFields.jsx';
import { codePointLength } from '../kit/textFormat.js';
import { useForumDraft } from './useForumDraft.js';
import { useForumSave } from './useForumSave.js';

const THREAD_LIMIT = 12000;
const REPLY_LIMIT = 4000;

export function isThreadForm(mode) {
  return mode === 'create' || mode === 'edit-thread';
}

export function composerValid(form, threadForm) {
  if (threadForm) {
    return Boolean(form.projectId) && codePointLength(form.title.trim()) >= 8 && codePointLength(form.body.trim()) >= 20;
  }
  return codePointLength(form.body.trim()) >= 2;
}

export function ForumComposer({ draft, projects, profile, accountKey, request, onDirty, onPending, onSaved, onCancel,
  onAccountChanged, apiRef }) {
  const mode = draft.mode;
  const threadForm = isThreadForm(mode);
  const editing = mode === 'edit-thread' || mode === 'edit-post';
  const limit = threadForm ? THREAD_LIMIT : REPLY_LIMIT;
  const [error, setError] = useState('');
  const [confirmed, setConfirmed] = useState(null);
  const identity = useRef(accountKey || profile?.handle || '').current;
  const headingId = useId();
  const draftForm = useForumDraft({ draft, limit, onDirty, apiRef, setError });
  const { form, dirty } = draftForm;

  const currentIdentity = accountKey || profile?.handle || '';
  const identityChanged = currentIdentity !== identity;
  const identityConfirmed = !identityChanged || confirmed === currentIdentity;
  const valid = composerValid(form, threadForm);
  const profileReady = Boolean(profile?.isPublic) && profile?.status === 'active';
  const save = useForumSave({ draft, request, form, valid, threadForm, editing, identityConfirmed, onDirty, onSaved, onAccountChanged,
    setError });
  const { saving, saved } = save;

  useEffect(() => { onDirty?.(dirty); }, [dirty, onDirty]);
  useEffect(() => { onPending?.(saving); }, [saving, onPending]);
  useEffect(() => () => {
    onDirty?.(false);
    onPending?.(false);
  }, [onDirty, onPending]);

  const kicker = editing ? 'Refine your post' : mode === 'create' ? 'Start something useful' : 'Keep the conversation going';
  const title = editing ? 'Edit your post' : mode === 'create' ? 'New discussion' : 'Write a reply';
  const status = saving ? 'Saving your post…' : dirty ? 'Unsaved draft' : 'Review before posting';
  const submitLabel = saving ? 'Saving…' : editing ? 'Save changes' : mode === 'create' ? 'Post discussion' : 'Post reply';
  const blocked = saving || !valid || Boolean(saved) || !identityConfirmed || !profileReady;

  return (
    <section className="forum-composer" aria-labelledby={headingId}>
      <header className="forum-composer-heading">
        <div>
          <p className="people-kicker">{kicker}</p>
          <h2 id={headingId}>{title}</h2>
        </div>
        <p>Posting as {profile?.displayName ? <strong>{String(profile.displayName)}</strong> : 'your connected account'}</p>
      </header>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {save.showReview ? (
        <button type="button" className="people-button secondary" disabled={saving} onClick={save.reviewLatest}>Review latest post, keep draft</button>
      ) : null}
      {identityChanged ? (
        <label className="forum-identity-confirm">
          <input type="checkbox" checked={confirmed === currentIdentity}
            onChange={(event) => setConfirmed(event.target.checked ? currentIdentity : null)} />
          {' '}I reviewed the account change and want to post this draft as {profile?.displayName ? String(profile.displayName) : 'the connected member'}.
        </label>
      ) : null}
      <form onSubmit={save.submit} noValidate>
        <ForumComposerFields draftForm={draftForm} projects={projects} threadForm={threadForm} editing={editing} saving={saving} limit={limit} />
        <div className="forum-savebar">
          <span role="status">{status}</span>
          <button type="button" className="people-button secondary" onClick={onCancel}>Cancel</button>
          {save.failedNew ? <button type="button" className="people-button secondary" disabled={saving} onClick={save.checkSaved}>Check saved post</button> : null}
          <button type="submit" className="people-button" disabled={blocked}>{submitLabel}</button>
        </div>
      </form>
      <ForumComposerDialogs save={save} mode={mode} onDirty={onDirty} onSaved={onSaved} />
    </section>
  );
}
