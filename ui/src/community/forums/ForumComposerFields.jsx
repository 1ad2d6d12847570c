// The composer's fields: for a discussion its project, type, title, platform and version; then
// the write tools and the text, or its preview, with the length count.
import { useId } from 'react';
import { GlyphStandIn } from '../../components/GlyphStandIn.jsx';
import { FormattedText } from '../kit/FormattedText.jsx';
import { FORUM_KINDS, FORUM_KIND_LABELS, FORUM_PLATFORMS } from './forumRules.js';

function ThreadFields({ form, change, projects, editing }) {
  const ids = { project: useId(), kind: useId(), title: useId(), platform: useId(), version: useId() };
  return (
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
  );
}

export function ForumComposerFields({ draftForm, projects, threadForm, editing, saving, limit }) {
  const { form, change, insert, preview, setPreview, textArea } = draftForm;
  const bodyId = useId();
  const digits = new Intl.NumberFormat();
  const placeholder = form.kind === 'bug'
    ? 'What happened? What did you expect? Include the version and steps to reproduce.'
    : 'Share the context, what you tried, and what would help.';
  return (
    <fieldset disabled={saving} className="forum-fields">
      {threadForm ? <ThreadFields form={form} change={change} projects={projects} editing={editing} /> : null}
      <div className="forum-write-tools">
        <label htmlFor={bodyId}>{threadForm ? 'Your post' : 'Reply'}</label>
        <div>
          <button type="button" className="forum-text-button" aria-label="Wrap selection in a code block" onClick={() => insert('', true)}>
            <GlyphStandIn>〈</GlyphStandIn>/<GlyphStandIn>〉</GlyphStandIn> Code
          </button>
          <button type="button" className="forum-text-button" onClick={() => insert('\n> Quoted text\n\n')}>Quote</button>
          <button type="button" className="forum-text-button" aria-pressed={preview} onClick={() => setPreview((on) => !on)}>
            {preview ? 'Write' : 'Preview'}
          </button>
        </div>
      </div>
      {preview ? (
        <div className="forum-composer-preview">
          <p className="people-kicker">Preview · not posted</p>
          {form.body ? <FormattedText text={form.body} /> : <p>Your formatted post will appear here.</p>}
        </div>
      ) : (
        <textarea id={bodyId} ref={textArea} required minLength={threadForm ? 20 : 2} maxLength={limit}
          rows={threadForm ? 9 : 6} value={form.body} onChange={change('body')} placeholder={placeholder} />
      )}
      <p className="forum-composer-help">
        <span>Public post. Code fences and quoted lines are supported; URLs become links.</span>
        <span>{digits.format(form.body.length)} / {digits.format(limit)}</span>
      </p>
    </fieldset>
  );
}
