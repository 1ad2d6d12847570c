// The Page section of a creator workspace: the storefront draft's form, its private preview and
// the step that submits the saved revision for review.
import { useId } from 'react';
import { MAX_FEATURED_PROJECTS } from '../../rules/documentRules.js';
import { StorefrontView } from '../../storefront/index.js';
import { OrderedProjectPicker } from '../../workspace/OrderedProjectPicker.jsx';
import { SeriesEditor } from './SeriesEditor.jsx';
import { PALETTE, previewProjects } from './creatorWorkspaceRules.js';

const TEAM_SHARING = 'Share my contact name and handle privately with current and future members of this team. My profile can stay private.';

function Field({ label, children, id }) {
  return (
    <div className="creator-field">
      <label htmlFor={id}>{label}</label>
      {children}
    </div>
  );
}

function CreateChoices({ kind, onKind, teamConsent, onTeamConsent }) {
  return (
    <fieldset className="creator-kind">
      <legend>Workspace type</legend>
      {[['individual', 'Individual creator'], ['team', 'Creator team']].map(([value, label]) => (
        <label key={value} className="creator-check">
          <input type="radio" name="creator-kind" value={value} checked={kind === value} onChange={() => onKind(value)} />
          <span>{label}</span>
        </label>
      ))}
      {kind === 'team' ? (
        <label className="creator-check">
          <input type="checkbox" required checked={teamConsent} onChange={(event) => onTeamConsent(event.target.checked)} />
          <span>{TEAM_SHARING}</span>
        </label>
      ) : null}
    </fieldset>
  );
}

export function WorkspacePageSection({
  creating, workspace, draft, onDraft, kind, onKind, teamConsent, onTeamConsent, projects, ready, editable, conflict,
  onDiscard, change, onSave, dirty, preview, onPreview, canPublish, onPublication, request, accountKey,
}) {
  const ids = { name: useId(), slug: useId(), tagline: useId(), about: useId() };
  const submitted = workspace?.draftStatus === 'submitted';
  const kept = Boolean(change.uncertain);
  const set = (field) => (event) => onDraft({ [field]: event.target.value });

  const submit = (event) => {
    event.preventDefault();
    if (editable) onSave();
  };

  return (
    <div className="creator-editor">
      {conflict ? (
        <div className="creator-conflict" role="alert">
          <p>This workspace changed elsewhere. Your text is kept; saving over the newer revision is blocked.</p>
          <button type="button" className="people-button secondary" onClick={onDiscard}>Discard draft and load current page</button>
        </div>
      ) : null}
      {submitted ? (
        <p className="creator-site-note">This exact revision is awaiting review. Withdraw it before editing. Your existing approved public page stays unchanged.</p>
      ) : null}
      <form onSubmit={submit}>
        <fieldset className="creator-editor-grid" disabled={!editable} hidden={!ready}>
          <Field label="Storefront name" id={ids.name}>
            <input id={ids.name} required minLength={2} maxLength={80} value={draft.title} onChange={set('title')} />
          </Field>
          <Field label="Storefront URL" id={ids.slug}>
            <span className="creator-input-prefix">
              <span aria-hidden="true">marrowvista…/creators/</span>
              <input id={ids.slug} required minLength={3} maxLength={40} pattern="[a-z][a-z0-9\-]*[a-z0-9]" placeholder="your-creator-name"
                value={draft.slug} onChange={(event) => onDraft({ slug: event.target.value.toLowerCase() })} />
            </span>
          </Field>
          {creating ? <CreateChoices kind={kind} onKind={onKind} teamConsent={teamConsent} onTeamConsent={onTeamConsent} /> : null}
          <Field label="Tagline" id={ids.tagline}>
            <input id={ids.tagline} maxLength={160} placeholder="A short line about what you’re building." value={draft.tagline}
              onChange={set('tagline')} />
          </Field>
          <Field label="About this creator" id={ids.about}>
            <textarea id={ids.about} maxLength={6000} rows={6} value={draft.about} onChange={set('about')} />
          </Field>
          <fieldset className="creator-palette">
            <legend>Accent colour</legend>
            {PALETTE.map(({ colour, label }) => (
              <label key={colour} className={`color-${colour}`}>
                <input type="radio" name="creator-colour" value={colour} checked={draft.color === colour}
                  onChange={() => onDraft({ color: colour })} />
                <span>{label}</span>
              </label>
            ))}
          </fieldset>
          {creating ? null : (
            <>
              <OrderedProjectPicker label="Featured projects" selected={draft.featured} projects={projects} disabled={!editable}
                limit={MAX_FEATURED_PROJECTS} onChange={(featured) => onDraft({ featured })} />
              <SeriesEditor series={draft.series} projects={projects} disabled={!editable} onChange={(series) => onDraft({ series })} />
            </>
          )}
        </fieldset>
        {change.feedback}
        <div className="creator-editor-actions">
          <button type="submit" className="people-button" disabled={!editable}>
            {change.busy ? 'Saving…' : creating ? 'Create private workspace' : 'Save private draft'}
          </button>
          {creating ? null : (
            <button type="button" className="people-button secondary" disabled={change.busy || kept} aria-pressed={preview}
              onClick={() => onPreview(!preview)}>{preview ? 'Hide preview' : 'Preview draft'}</button>
          )}
          <p className="creator-muted" role="status">
            {dirty ? 'Unsaved changes · kept in this window' : 'Private draft · publishing is a separate step'}
          </p>
        </div>
      </form>
      {preview && !creating ? (
        <StorefrontView preview request={request} identityKey={accountKey}
          storefront={{ spaceId: workspace?.id, kind: workspace?.kind, document: draft, projects: previewProjects(projects, draft), credits: [] }} />
      ) : null}
      {creating ? null : (
        <section className="creator-publication" aria-label="Publication">
          <span className="creator-step-number" aria-hidden="true">↗</span>
          <div>
            <h3>Ready to go public?</h3>
            <p>Verify control of at least one project, save your draft, then submit this exact page for review. Approval publishes the submitted revision with your consent.</p>
          </div>
          <button type="button" className="people-button" disabled={!canPublish}
            onClick={() => onPublication(submitted ? 'page-withdraw' : 'page-submit')}>
            {submitted ? 'Withdraw from review' : 'Submit page for review'}
          </button>
        </section>
      )}
    </div>
  );
}
