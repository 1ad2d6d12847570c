// Writes a new discussion, a reply, or an edit of either. A new post carries one requestKey for
// the composer's whole life, so after a failure the composer asks the service whether that very
// request was saved before the member may post again; an edit carries the revision it started
// from and can adopt the latest one after a conflict.
import { useCallback, useEffect, useId, useMemo, useRef, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { newRequestKey } from '../kit/lists.js';
import { ForumText } from './ForumText.jsx';
import { FORUM_KINDS, FORUM_KIND_LABELS, FORUM_PLATFORMS, codePointLength } from './forumText.js';
import { GlyphStandIn } from '../../components/GlyphStandIn.jsx';

const THREAD_LIMIT = 12000;
const REPLY_LIMIT = 4000;
const CODE_PLACEHOLDER = 'code or log excerpt';
const LIMIT_TEXT = 'That formatting would exceed the post character limit.';
const INVALID_TEXT = 'Choose a project and add enough detail before posting.';
const CANNOT_EDIT = 'This post can no longer be edited by the connected account. Your draft is kept.';

function formOf(draft) {
  const source = draft.mode === 'edit-thread' ? draft.thread : draft.mode === 'edit-post' ? draft.post : null;
  const thread = draft.mode === 'edit-thread' ? draft.thread : null;
  return {
    title: String(thread?.title ?? ''),
    body: source ? String(source.body ?? '') : String(draft.quote ?? ''),
    projectId: String(thread?.projectId ?? draft.projectId ?? ''),
    kind: String(thread?.kind || 'discussion'),
    platform: String(thread?.platform ?? ''),
    versionLabel: String(thread?.versionLabel ?? ''),
  };
}

export function isThreadForm(mode) {
  return mode === 'create' || mode === 'edit-thread';
}

export function composerValid(form, threadForm) {
  if (threadForm) {
    return Boolean(form.projectId) && codePointLength(form.title.trim()) >= 8 && codePointLength(form.body.trim()) >= 20;
  }
  return codePointLength(form.body.trim()) >= 2;
}

function LatestBox({ record }) {
  return (
    <>
      {record?.title ? <h3>{String(record.title)}</h3> : null}
      <div className="forum-latest">
        {String(record?.body ?? '') ? <ForumText text={String(record.body)} /> : <p>This post has been removed.</p>}
      </div>
    </>
  );
}

export function ForumComposer({ draft, projects, profile, accountKey, request, onDirty, onPending, onSaved, onCancel,
  onAccountChanged, apiRef }) {
  const mode = draft.mode;
  const threadForm = isThreadForm(mode);
  const editing = mode === 'edit-thread' || mode === 'edit-post';
  const limit = threadForm ? THREAD_LIMIT : REPLY_LIMIT;
  const initial = useMemo(() => formOf(draft), [draft]);
  const baseline = useMemo(() => (mode === 'reply' ? { ...initial, body: '' } : initial), [initial, mode]);
  const [form, setForm] = useState(initial);
  const [revision, setRevision] = useState(() => Number((mode === 'edit-thread' ? draft.thread : draft.post)?.revision) || 0);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const [preview, setPreview] = useState(false);
  const [showReview, setShowReview] = useState(false);
  const [latest, setLatest] = useState(null);
  const [saved, setSaved] = useState(null);
  const [savedOpen, setSavedOpen] = useState(false);
  const [failedNew, setFailedNew] = useState(false);
  const [confirmed, setConfirmed] = useState(null);
  const requestKey = useRef(draft.requestKey || newRequestKey()).current;
  const identity = useRef(accountKey || profile?.handle || '').current;
  const textArea = useRef(null);
  const ids = { heading: useId(), body: useId(), project: useId(), kind: useId(), title: useId(), platform: useId(), version: useId() };

  const currentIdentity = accountKey || profile?.handle || '';
  const identityChanged = currentIdentity !== identity;
  const identityConfirmed = !identityChanged || confirmed === currentIdentity;
  const dirty = JSON.stringify(form) !== JSON.stringify(baseline);
  const valid = composerValid(form, threadForm);
  const profileReady = Boolean(profile?.isPublic) && profile?.status === 'active';

  useEffect(() => { onDirty?.(dirty); }, [dirty, onDirty]);
  useEffect(() => { onPending?.(saving); }, [saving, onPending]);
  useEffect(() => () => {
    onDirty?.(false);
    onPending?.(false);
  }, [onDirty, onPending]);

  const change = (field) => (event) => {
    const value = event.target.value;
    setForm((current) => ({ ...current, [field]: value }));
    onDirty?.(true);
  };

  const formRef = useRef(form);
  formRef.current = form;
  const insert = useCallback((text, code = false) => {
    const area = preview ? null : textArea.current;
    const current = formRef.current;
    const start = area ? area.selectionStart : current.body.length;
    const stop = area ? area.selectionEnd : current.body.length;
    const inserted = code ? `\n\`\`\`\n${current.body.slice(start, stop) || CODE_PLACEHOLDER}\n\`\`\`\n` : text;
    const body = current.body.slice(0, start) + inserted + current.body.slice(stop);
    if (body.length > limit) {
      setError(LIMIT_TEXT);
      return;
    }
    const next = { ...current, body };
    formRef.current = next;
    setForm(next);
    setPreview(false);
    onDirty?.(true);
    const caret = start + inserted.length;
    requestAnimationFrame(() => {
      const node = textArea.current;
      if (!node) return;
      node.focus();
      node.setSelectionRange(caret, caret);
    });
  }, [limit, preview, onDirty]);

  useEffect(() => {
    if (!apiRef) return undefined;
    apiRef.current = { quote: (text) => insert(text), focus: () => textArea.current?.focus() };
    return () => {
      apiRef.current = null;
    };
  }, [apiRef, insert]);

  const lookup = () => request('lookup', { kind: mode, key: requestKey });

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
      const message = failure instanceof Error ? failure.message : String(failure);
      setError(`${message} Your draft is still here.`);
      if (message.includes('Your account changed.')) onAccountChanged?.();
      if (editing && /changed|revision/i.test(message)) setShowReview(true);
      if (!editing) {
        setFailedNew(true);
        try {
          const found = await lookup();
          if (found) {
            setSaved(found);
            setSavedOpen(true);
          }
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
      const found = await lookup();
      if (found) {
        setSaved(found);
        setSavedOpen(true);
      }
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : String(failure));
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
      setError(failure instanceof Error ? failure.message : String(failure));
    } finally {
      setSaving(false);
    }
  };

  const kicker = editing ? 'Refine your post' : mode === 'create' ? 'Start something useful' : 'Keep the conversation going';
  const title = editing ? 'Edit your post' : mode === 'create' ? 'New discussion' : 'Write a reply';
  const status = saving ? 'Saving your post…' : dirty ? 'Unsaved draft' : 'Review before posting';
  const submitLabel = saving ? 'Saving…' : editing ? 'Save changes' : mode === 'create' ? 'Post discussion' : 'Post reply';
  const blocked = saving || !valid || Boolean(saved) || !identityConfirmed || !profileReady;
  const digits = new Intl.NumberFormat();
  const placeholder = form.kind === 'bug'
    ? 'What happened? What did you expect? Include the version and steps to reproduce.'
    : 'Share the context, what you tried, and what would help.';

  return (
    <section className="forum-composer" aria-labelledby={ids.heading}>
      <header className="forum-composer-heading">
        <div>
          <p className="people-kicker">{kicker}</p>
          <h2 id={ids.heading}>{title}</h2>
        </div>
        <p>Posting as {profile?.displayName ? <strong>{String(profile.displayName)}</strong> : 'your connected account'}</p>
      </header>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {showReview ? (
        <button type="button" className="people-button secondary" disabled={saving} onClick={reviewLatest}>Review latest post, keep draft</button>
      ) : null}
      {identityChanged ? (
        <label className="forum-identity-confirm">
          <input type="checkbox" checked={confirmed === currentIdentity}
            onChange={(event) => setConfirmed(event.target.checked ? currentIdentity : null)} />
          {' '}I reviewed the account change and want to post this draft as {profile?.displayName ? String(profile.displayName) : 'the connected member'}.
        </label>
      ) : null}
      <form onSubmit={submit} noValidate>
        <fieldset disabled={saving} className="forum-fields">
          {threadForm ? (
            <>
              <div className="forum-form-grid">
                <label htmlFor={ids.project}>Project
                  <select id={ids.project} required value={form.projectId} disabled={editing} onChange={change('projectId')}>
                    <option value="">Choose a project</option>
                    {projects.map((project) => <option key={project.id} value={project.id}>{project.title}</option>)}
                  </select>
                </label>
                <label htmlFor={ids.kind}>Post type
                  <select id={ids.kind} value={form.kind} onChange={change('kind')}>
                    {FORUM_KINDS.map((kind) => <option key={kind} value={kind}>{FORUM_KIND_LABELS[kind]}</option>)}
                  </select>
                </label>
              </div>
              <label htmlFor={ids.title}>Discussion title
                <input id={ids.title} required minLength={8} maxLength={160} value={form.title} onChange={change('title')}
                  placeholder="A clear title helps the right person find you" />
              </label>
              <div className="forum-form-grid">
                <label htmlFor={ids.platform}>Platform
                  <select id={ids.platform} value={form.platform} onChange={change('platform')}>
                    {FORUM_PLATFORMS.map((platform) => <option key={platform} value={platform}>{platform || 'Not specified'}</option>)}
                  </select>
                </label>
                <label htmlFor={ids.version}>Engine / mod version <span className="forum-optional">optional</span>
                  <input id={ids.version} maxLength={80} value={form.versionLabel} onChange={change('versionLabel')} placeholder="For example: v1.2.0" />
                </label>
              </div>
            </>
          ) : null}
          <div className="forum-write-tools">
            <label htmlFor={ids.body}>{threadForm ? 'Your post' : 'Reply'}</label>
            <div>
              <button type="button" className="forum-text-button" aria-label="Wrap selection in a code block" onClick={() => insert('', true)}><GlyphStandIn>〈</GlyphStandIn>/<GlyphStandIn>〉</GlyphStandIn> Code</button>
              <button type="button" className="forum-text-button" onClick={() => insert('\n> Quoted text\n\n')}>Quote</button>
              <button type="button" className="forum-text-button" aria-pressed={preview} onClick={() => setPreview((on) => !on)}>
                {preview ? 'Write' : 'Preview'}
              </button>
            </div>
          </div>
          {preview ? (
            <div className="forum-composer-preview">
              <p className="people-kicker">Preview · not posted</p>
              {form.body ? <ForumText text={form.body} /> : <p>Your formatted post will appear here.</p>}
            </div>
          ) : (
            <textarea id={ids.body} ref={textArea} required minLength={threadForm ? 20 : 2} maxLength={limit}
              rows={threadForm ? 9 : 6} value={form.body} onChange={change('body')} placeholder={placeholder} />
          )}
          <p className="forum-composer-help">
            <span>Public post. Code fences and quoted lines are supported; URLs become links.</span>
            <span>{digits.format(form.body.length)} / {digits.format(limit)}</span>
          </p>
        </fieldset>
        <div className="forum-savebar">
          <span role="status">{status}</span>
          <button type="button" className="people-button secondary" onClick={onCancel}>Cancel</button>
          {failedNew ? <button type="button" className="people-button secondary" disabled={saving} onClick={checkSaved}>Check saved post</button> : null}
          <button type="submit" className="people-button" disabled={blocked}>{submitLabel}</button>
        </div>
      </form>
      {saved && savedOpen ? (
        <CommunityDialog title="Your post was already saved" onClose={() => setSavedOpen(false)}>
          <p>A saved post was found for this request. Review it before retrying so the same post is not created twice.</p>
          <LatestBox record={saved} />
          <div className="people-dialog-actions">
            <button type="button" className="people-button secondary" onClick={() => setSavedOpen(false)}>Keep my draft</button>
            <button type="button" className="people-button" onClick={() => {
              onDirty?.(false);
              onSaved?.({ ...saved, recovered: true }, { mode });
            }}>Open saved post</button>
          </div>
        </CommunityDialog>
      ) : null}
      {latest ? (
        <CommunityDialog title="Review the latest post" onClose={() => setLatest(null)}>
          <p>Another window saved this version. Your draft is kept. Using this revision lets your next save replace the post with your draft.</p>
          <LatestBox record={latest} />
          <div className="people-dialog-actions">
            <button type="button" className="people-button secondary" onClick={() => setLatest(null)}>Keep reviewing</button>
            <button type="button" className="people-button" onClick={() => {
              setRevision(Number(latest.revision) || 0);
              setLatest(null);
              setShowReview(false);
              setError('');
            }}>Use latest revision for my draft</button>
          </div>
        </CommunityDialog>
      ) : null}
    </section>
  );
}
