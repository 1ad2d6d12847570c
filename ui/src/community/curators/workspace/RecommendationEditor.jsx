// Writing or editing one private recommendation. An edit can look up its saved revision first and
// either load it or keep the typed draft on top of it.
import { useId, useState } from 'react';
import { CommunityDialog } from '../../kit/CommunityDialog.jsx';
import { DISCLOSURE_LABELS, VERDICT_LABELS, emptyRecommendation } from '../../rules/documentRules.js';
import { ProjectPicture } from '../RecommendationCard.jsx';
import { useCuratorChange } from '../curatorChange.jsx';
import { CuratorLanguageField } from './CuratorLanguageField.jsx';
import { messageOf } from '../../kit/communityErrors.js';
import { listOf } from '../../kit/lists.js';

export const BODY_LIMIT = 1000;
const REVIEW_LINK_LIMIT = 2048;
const UNAVAILABLE = 'This recommendation is unavailable. Your draft is kept.';
const ACCESS_LOST = new Set([401, 403, 404]);

function SavedRecommendationReview({ checking, disabled, error, saved, onReview, onLoad, onKeep }) {
  return (
    <div className="curator-private-record curator-revision-review">
      <button type="button" className="people-button secondary" disabled={disabled} onClick={onReview}>
        {checking ? 'Checking saved revision…' : 'Review current saved revision'}
      </button>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {saved ? (
        <section aria-label="Current saved recommendation">
          <h3>Current saved recommendation</h3>
          <p>{VERDICT_LABELS[saved.document?.verdict] || ''} · {DISCLOSURE_LABELS[saved.document?.disclosure] || ''}</p>
          <p className="creator-update-body">{saved.document?.body}</p>
          <p>Your typed draft stays unchanged until you choose. Loading the saved recommendation discards those local edits.</p>
          <div className="creator-editor-actions">
            <button type="button" className="people-button secondary" onClick={onLoad}>Load this saved recommendation</button>
            <button type="button" className="people-button secondary" onClick={onKeep}>Keep my draft on this reviewed revision</button>
          </div>
        </section>
      ) : null}
    </div>
  );
}

export function RecommendationEditor({ item, workspace, projects, request, accountKey, active, setDirty, setPending, onSaved, onClose,
  onAccessError }) {
  const [draft, setDraft] = useState(() => (item ? { ...emptyRecommendation(), ...item.document } : { ...emptyRecommendation(), language: workspace?.document?.language || 'en' }));
  const [projectId, setProjectId] = useState(item?.projectId || '');
  const [revision, setRevision] = useState(item?.revision);
  const [checking, setChecking] = useState(false);
  const [saved, setSaved] = useState(null);
  const [checkError, setCheckError] = useState('');
  const [accessLost, setAccessLost] = useState(false);
  const ids = { project: useId(), verdict: useId(), body: useId(), link: useId(), disclosure: useId(), testing: useId(), version: useId() };
  const change = useCuratorChange({ request, accountKey, active: active && !accessLost, onSaved, setPending, setDirty });
  const locked = change.locked || checking;
  const edit = (changes) => {
    setDraft((current) => ({ ...current, ...changes }));
    setDirty(true);
  };
  const project = listOf(projects).find((entry) => entry.id === projectId) || item?.project || null;

  const reviewSaved = async () => {
    setChecking(true);
    setCheckError('');
    setSaved(null);
    try {
      const reply = await request('recommendations', { spaceId: workspace.id, view: 'manage', id: item.id });
      const found = listOf(reply?.items).find((entry) => entry?.id === item.id);
      if (!found) throw new Error(UNAVAILABLE);
      setSaved(found);
    } catch (failure) {
      setCheckError(messageOf(failure));
      if (ACCESS_LOST.has(failure?.status)) {
        setAccessLost(true);
        onAccessError?.();
      }
    } finally {
      setChecking(false);
    }
  };
  const submit = (event) => {
    event.preventDefault();
    change.run('recommendation-save', {
      spaceId: workspace.id, projectId, document: draft, ...(item ? { recommendationId: item.id, revision } : {}),
    });
  };
  return (
    <CommunityDialog title={item ? 'Edit private recommendation' : 'Write a recommendation'} onClose={onClose}
      canClose={!change.busy && !change.uncertain} suspended={change.suspended} className="creator-dialog">
      <form onSubmit={submit} className="curator-recommendation-editor">
        <div className="creator-dialog-scroll">
          <fieldset className="curator-form-grid" disabled={locked}>
            <p className="wide curator-editor-help">Save privately first. Submission and public approval are separate steps.</p>
            <div className="wide">
              <label htmlFor={ids.project}>Catalogue project</label>
              <select id={ids.project} required disabled={Boolean(item)} value={projectId} onChange={(event) => {
                setProjectId(event.target.value);
                setDirty(true);
              }}>
                <option value="">Choose a real project…</option>
                {listOf(projects).map((entry) => <option key={entry.id} value={entry.id}>{String(entry.title || entry.id)}</option>)}
              </select>
            </div>
            {project ? (
              <div className="wide curator-editor-project">
                <ProjectPicture project={project} width={160} height={90} />
                <div>
                  <strong>{project.title}</strong>
                  {project.requirements ? <p className="creator-requirements">{project.requirements}</p> : null}
                </div>
              </div>
            ) : null}
            <div>
              <label htmlFor={ids.verdict}>Your verdict</label>
              <select id={ids.verdict} required value={draft.verdict} onChange={(event) => edit({ verdict: event.target.value })}>
                <option value="">Choose a verdict…</option>
                {Object.entries(VERDICT_LABELS).map(([value, label]) => <option key={value} value={value}>{label}</option>)}
              </select>
            </div>
            <div>
              <label htmlFor={ids.disclosure}>Disclosure</label>
              <select id={ids.disclosure} required value={draft.disclosure} onChange={(event) => edit({ disclosure: event.target.value })}>
                <option value="">Choose your disclosure…</option>
                {Object.entries(DISCLOSURE_LABELS).map(([value, label]) => <option key={value} value={value}>{label}</option>)}
              </select>
            </div>
            <div className="wide">
              <label htmlFor={ids.body}>Recommendation</label>
              <textarea id={ids.body} required minLength={20} maxLength={BODY_LIMIT} rows={7} value={draft.body}
                onChange={(event) => edit({ body: event.target.value })} />
              <span className="curator-counter">{[...draft.body].length} / {BODY_LIMIT.toLocaleString('en-GB')} characters</span>
            </div>
            <div className="wide">
              <label htmlFor={ids.link}>Full review link · optional</label>
              <input id={ids.link} type="url" maxLength={REVIEW_LINK_LIMIT} placeholder="https://" value={draft.fullReviewUrl}
                onChange={(event) => edit({ fullReviewUrl: event.target.value })} />
            </div>
            <CuratorLanguageField label="Recommendation language" value={draft.language} onChange={(language) => edit({ language })} />
            <div>
              <label htmlFor={ids.testing}>Have you tested this project?</label>
              <select id={ids.testing} required value={draft.testing} onChange={(event) => edit(event.target.value === 'tested'
                ? { testing: 'tested' } : { testing: event.target.value, testedVersion: '' })}>
                <option value="">Choose a testing statement…</option>
                <option value="not-tested">I have not tested it</option>
                <option value="tested">I tested a specific version</option>
              </select>
            </div>
            {draft.testing === 'tested' ? (
              <div>
                <label htmlFor={ids.version}>Reported test version</label>
                <input id={ids.version} required minLength={1} maxLength={120} placeholder="Release, tag or commit you tested"
                  value={draft.testedVersion} onChange={(event) => edit({ testedVersion: event.target.value })} />
              </div>
            ) : null}
            <p className="wide curator-editor-help">Your testing statement is attributed to you. It does not grant project control, game ownership or achievements.</p>
          </fieldset>
          {item ? (
            <SavedRecommendationReview checking={checking} disabled={locked || accessLost} error={checkError} saved={saved}
              onReview={reviewSaved}
              onLoad={() => {
                setRevision(saved.revision);
                setDraft({ ...emptyRecommendation(), ...saved.document });
                setSaved(null);
                setDirty(false);
              }}
              onKeep={() => {
                setRevision(saved.revision);
                setSaved(null);
                setDirty(true);
              }} />
          ) : null}
          {change.feedback}
        </div>
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={change.busy || Boolean(change.uncertain)} onClick={onClose}>Cancel</button>
          <button type="submit" className="people-button" disabled={locked || accessLost}>{change.busy ? 'Saving…' : 'Save private recommendation'}</button>
        </div>
      </form>
    </CommunityDialog>
  );
}
