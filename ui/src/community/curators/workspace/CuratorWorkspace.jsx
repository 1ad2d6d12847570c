// A curator guide's workspace: enabling the guide, its page draft with featured picks and lists,
// the recommendations, branding and team through the creators area, the user's own credit, and
// publication control. The draft belongs to the account that opened the workspace and to the
// revisions it was started from; a newer saved revision is offered, never pushed over the draft.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useCommunityLeaveGuard } from '../../kit/useCommunityLeaveGuard.jsx';
import { emptyCuratorDocument } from '../../rules/documentRules.js';
import { CommunityDialog } from '../../kit/CommunityDialog.jsx';
import { CuratorGuideView } from '../CuratorGuideView.jsx';
import { useCuratorChange } from '../curatorChange.jsx';
import { CuratorPageFields } from './CuratorPageFields.jsx';
import { CuratorRecommendationsTool } from './CuratorRecommendationsTool.jsx';
import { CuratorWorkspaceTools, PAGE_CONFIRMATIONS, PageConfirmation } from './CuratorWorkspaceTools.jsx';
import { languageName } from '../CuratorGuideView.jsx';
import { messageOf } from '../../kit/communityErrors.js';
import { listOf } from '../../kit/lists.js';

export const WORKSPACE_TEXTS = {
  otherAccount: 'Reconnect the original account before opening this saved draft.',
  creatorTools: 'Workspace and branding tools need an explicit Creator workspace connection in addition to Curators.',
};
const TOOL_GUARD_TEXTS = {
  title: 'Keep your curator draft?',
  text: 'Your draft or unconfirmed action is kept in this window. Keep editing, or discard it before switching tools.',
};
const TOOLS = [['page', 'Page'], ['recommendations', 'Recommendations'], ['media', 'Branding'], ['team', 'Team'], ['settings', 'Settings']];
const SUBMITTABLE = new Set(['draft', 'rejected', 'withdrawn']);
const copyOf = (value) => structuredClone(value);

/** The draft a loaded record starts: its saved page, or the workspace's name and address before the guide exists. */
export function draftOf(record) {
  if (record?.enabled) return { ...emptyCuratorDocument(), ...copyOf(record.document || {}) };
  return { ...emptyCuratorDocument(), title: record?.spaceTitle || '', slug: record?.spaceSlug || record?.slug || '' };
}

function SavedRevisionDialog({ saved, suspended, onLoad, onKeep, onClose }) {
  const [reviewed, setReviewed] = useState(false);
  const document = saved.document || {};
  const series = listOf(document.series);
  return (
    <CommunityDialog title="Review the saved revision" onClose={onClose} suspended={suspended} className="creator-dialog">
      <div className="creator-dialog-scroll">
        <blockquote className="curator-report-game">
          <strong>{document.title}</strong>
          {document.tagline ? <p>{document.tagline}</p> : null}
          {document.about ? <p className="creator-update-body">{document.about}</p> : null}
          <p>Address: /curators/{document.slug} · Language: {languageName(document.language)} · Accent: {document.color}</p>
          <p>{listOf(document.featured).length} featured picks · Lists: {series.length ? series.map((list) => list.title).join(', ') : 'none'}</p>
        </blockquote>
        <p>Your local draft stays in the editor. You can reload this saved revision, or explicitly keep your draft on this selected base and save it afterward.</p>
        <label className="creator-check">
          <input type="checkbox" checked={reviewed} onChange={(event) => setReviewed(event.target.checked)} />
          <span>I reviewed this saved revision before keeping my own draft on it.</span>
        </label>
      </div>
      <div className="people-dialog-actions">
        <button type="button" className="people-button secondary" disabled={!reviewed} onClick={onKeep}>Keep my draft</button>
        <button type="button" className="people-button" onClick={onLoad}>Load this saved revision</button>
      </div>
    </CommunityDialog>
  );
}

export function CuratorWorkspace({ id, request, toolsRequest, chooseImage, accountKey, active, profile, epoch, onBack, onChanged, onConnect,
  onProfileSetup, onOpenGame, onOpenForum, onOpenProfile, setDirty: setScreenDirty, setPending }) {
  const original = useRef(accountKey);
  const [record, setRecord] = useState(null);
  const [draft, setDraft] = useState(emptyCuratorDocument);
  const [projects, setProjects] = useState(null);
  const [ready, setReady] = useState(false);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [tool, setTool] = useState('page');
  const [confirming, setConfirming] = useState(null);
  const [previewing, setPreviewing] = useState(false);
  const [reviewing, setReviewing] = useState(false);
  const [base, setBase] = useState(null);
  const [dirty, setDirtyState] = useState(false);
  const [reloads, setReloads] = useState(0);
  const seq = useRef(0);
  const latest = useRef({});
  latest.current = { dirty, base, projects };
  const guard = useCommunityLeaveGuard(null, setError, TOOL_GUARD_TEXTS);
  const setDirty = useCallback((value) => {
    setDirtyState(Boolean(value));
    setScreenDirty(value);
    guard.setDirty(value);
  }, [setScreenDirty, guard.setDirty]); // eslint-disable-line react-hooks/exhaustive-deps

  const mine = active && accountKey === original.current;
  const startDraft = useCallback((loaded) => {
    setBase({ revision: loaded.revision, spaceRevision: loaded.spaceRevision });
    setDraft(draftOf(loaded));
  }, []);

  const load = useCallback(async (forced = false) => {
    if (!mine) return;
    const current = ++seq.current;
    setLoading(true);
    try {
      const kept = latest.current.projects;
      const [reply, choices] = await Promise.all([
        request('space', { id, view: 'manage' }),
        kept ? Promise.resolve(null) : request('projects', {}),
      ]);
      if (current !== seq.current) return;
      if ((reply?.accountKey ?? null) !== original.current) throw new Error(WORKSPACE_TEXTS.otherAccount);
      const loaded = reply?.space || {};
      setRecord(loaded);
      if (choices) setProjects(listOf(choices.items));
      setReady(true);
      setError('');
      if (!latest.current.base || forced || !latest.current.dirty) startDraft(loaded);
    } catch (failure) {
      if (current !== seq.current) return;
      setError(messageOf(failure));
      setReady(false);
    } finally {
      if (current === seq.current) setLoading(false);
    }
  }, [mine, request, id, startDraft]);

  useEffect(() => {
    load();
  }, [load, epoch, reloads]);

  const readyView = mine && ready && Boolean(record);
  const mayEdit = readyView && profile?.status === 'active' && record.ownerStatus === 'active' && record.spaceState === 'active'
    && !record.spaceHold && !record.archived && !record.moderationHold;
  const enabled = Boolean(record?.enabled);
  const owner = Boolean(record?.isOwner);
  const newerSaved = enabled && Boolean(base) && (record.revision !== base.revision || record.spaceRevision !== base.spaceRevision);
  const approved = listOf(record?.approvedRecommendations);

  const pageSaved = () => {
    setDirty(false);
    setConfirming(null);
    load(true);
    onChanged?.();
  };
  const page = useCuratorChange({ request, accountKey, active: mayEdit && (enabled || owner), onSaved: pageSaved, setPending, setDirty });

  const edit = (next) => {
    setDraft(next);
    setDirty(true);
  };
  const submitPage = (event) => {
    event.preventDefault();
    if (enabled) page.run('page-save', { spaceId: id, spaceRevision: base.spaceRevision, revision: base.revision, document: draft });
    else page.run('enable', { spaceId: id, spaceRevision: base.spaceRevision, document: draft });
  };
  const switchTool = (next) => guard.guard(() => {
    if (record) startDraft(record);
    setConfirming(null);
    setDirty(false);
    setTool(next);
  });
  const openConfirmation = (action) => setConfirming({
    action, revisions: { spaceRevision: record.spaceRevision, revision: record.revision }, credit: { ...(record.credit || {}) }, document: copyOf(draft),
  });
  const accessError = useCallback(() => setReloads((value) => value + 1), []);

  const formDisabled = page.locked || page.busy || newerSaved || !mayEdit || (!enabled && !owner);
  const maySubmit = mayEdit && !page.busy && !dirty && !newerSaved && approved.length > 0;

  return (
    <section className="curator-workspace" aria-label="Curator workspace">
      <div className="creator-workspace-toolbar">
        <button type="button" className="creator-back creator-text-button" onClick={onBack}>← Your workspaces</button>
        {enabled && record?.available ? (
          <a href={`/curators/${encodeURIComponent(record.slug || '')}`} target="_blank" rel="noopener noreferrer">View public guide ↗</a>
        ) : null}
      </div>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {!readyView ? (
        <div className="creator-empty">
          <h2>{loading ? 'Checking curator workspace…' : 'Workspace unavailable'}</h2>
          <p>Your draft stays in this window while account and workspace access are checked.</p>
          <button type="button" className="people-button secondary" onClick={() => load()}>Check workspace again</button>
          {onConnect ? <button type="button" className="people-button secondary" onClick={onConnect}>Reconnect the original account</button> : null}
        </div>
      ) : (
        <>
          <header className="curator-workspace-heading creator-workspace-heading">
            <p className="creator-kicker">{record.kind === 'team' ? 'TEAM WORKSPACE' : 'INDIVIDUAL WORKSPACE'} · {record.role}</p>
            <h2>{enabled ? record.document?.title : record.spaceTitle}</h2>
            <p>{enabled ? `Draft ${record.draftNumber} · ${record.draftStatus}${record.publicNumber ? ` · public revision ${record.publicNumber}` : ''}`
              : 'Curation is not enabled yet.'}</p>
            {enabled && !mayEdit ? (
              <p className="creator-muted">New content is paused while the profile or workspace is inactive, archived or under moderation. Privacy withdrawals stay available.</p>
            ) : null}
            {record.publicNumber && !record.publicOwnerConsent ? (
              <p className="creator-muted">The workspace owner changed. The current owner must save and submit a new curator page before it can become public again.</p>
            ) : null}
            {record.reviewNote ? <p><strong>Page review note</strong> {record.reviewNote}</p> : null}
          </header>
          <div className="creator-subtabs" role="group" aria-label="Curator workspace tools">
            {TOOLS.filter(([key]) => key !== 'settings' || enabled).map(([key, label]) => (
              <button key={key} type="button" aria-pressed={tool === key} onClick={() => tool !== key && switchTool(key)}>{label}</button>
            ))}
          </div>

          {tool === 'page' ? (
            <form className="curator-page-form creator-editor" onSubmit={submitPage}>
              <div className="creator-section-heading">
                {enabled ? (
                  <>
                    <h2>Make a guide worth following.</h2>
                    <p>Save privately, review the exact revision and submit it for separate approval.</p>
                    <button type="button" className="people-button secondary" onClick={() => setPreviewing(true)}>Preview private draft</button>
                  </>
                ) : (
                  <>
                    <h2>Start with a private guide.</h2>
                    <p>Choose a name, focus and language. This does not publish a page or grant maintainer authority.</p>
                  </>
                )}
              </div>
              {!enabled && !owner ? <p className="creator-muted">Only the workspace owner can enable its curator guide.</p> : null}
              {newerSaved ? (
                <p className="creator-recovery" role="status">
                  A newer saved revision is available. Your draft is kept.{' '}
                  <button type="button" className="people-button secondary" onClick={() => setReviewing(true)}>Review saved changes</button>
                </p>
              ) : null}
              <CuratorPageFields document={draft} onChange={edit} projects={approved.map((entry) => entry.project).filter(Boolean)}
                disabled={formDisabled} showLists={enabled} />
              {record.draftStatus === 'submitted' ? (
                <p className="creator-muted">Saving a changed draft withdraws the previous pending page submission. An approved public page stays unchanged.</p>
              ) : null}
              <div className="creator-editor-actions">
                <button type="submit" className="people-button" disabled={formDisabled}>
                  {page.busy ? 'Saving…' : enabled ? 'Save private page' : 'Enable private guide'}
                </button>
                {enabled && owner && SUBMITTABLE.has(record.draftStatus) ? (
                  <button type="button" className="people-button secondary" disabled={!maySubmit} onClick={() => openConfirmation('page-submit')}>
                    Submit page for review
                  </button>
                ) : null}
                {enabled && owner && record.draftStatus === 'submitted' ? (
                  <button type="button" className="people-button secondary" disabled={!readyView || page.busy}
                    onClick={() => openConfirmation('page-withdraw')}>Withdraw page submission</button>
                ) : null}
              </div>
              {enabled && !approved.length ? (
                <p className="creator-muted">Write and submit your first recommendation in Recommendations. A curator page needs at least one approved recommendation before page review.</p>
              ) : null}
              {page.error || page.uncertain || !page.available ? page.feedback : null}
            </form>
          ) : null}

          {tool === 'recommendations' ? (
            <CuratorRecommendationsTool request={request} accountKey={accountKey} active={readyView} canEdit={mayEdit} profile={profile}
              workspace={{ ...record, id }} projects={projects || []} epoch={epoch} onChanged={onChanged} onAccessError={accessError}
              setDirty={setDirty} setPending={setPending} />
          ) : null}

          {tool === 'media' || tool === 'team' || tool === 'settings' ? (
            <CuratorWorkspaceTools tool={tool} id={id} record={record} draft={draft} request={request} toolsRequest={toolsRequest}
              chooseImage={chooseImage} accountKey={accountKey} original={original.current} readyView={readyView} mayEdit={mayEdit}
              profile={profile} epoch={epoch} onChanged={pageSaved} onConnect={onConnect} onProfileSetup={onProfileSetup}
              onConfirm={openConfirmation} setDirty={setDirty} setPending={setPending} />
          ) : null}
        </>
      )}

      {confirming && PAGE_CONFIRMATIONS[confirming.action] ? (
        <PageConfirmation confirming={confirming} id={id} request={request} accountKey={accountKey} active={readyView}
          setDirty={setDirty} setPending={setPending} onSaved={pageSaved} onClose={() => setConfirming(null)} />
      ) : null}
      {previewing && record ? (
        <CommunityDialog title="Private curator draft preview" onClose={() => setPreviewing(false)} className="creator-dialog">
          <div className="creator-dialog-scroll">
            <CuratorGuideView preview guide={{ id, document: draft, recommendations: approved, credits: [] }} request={request}
              identityKey={accountKey} onOpenGame={onOpenGame} onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} />
          </div>
          <div className="people-dialog-actions">
            <button type="button" className="people-button" onClick={() => setPreviewing(false)}>Back to editing</button>
          </div>
        </CommunityDialog>
      ) : null}
      {reviewing && record && newerSaved ? (
        <SavedRevisionDialog saved={record} suspended={!readyView} onClose={() => setReviewing(false)}
          onLoad={() => {
            startDraft(record);
            setDirty(false);
            setReviewing(false);
          }}
          onKeep={() => {
            setBase({ revision: record.revision, spaceRevision: record.spaceRevision });
            setDirty(true);
            setReviewing(false);
          }} />
      ) : null}
      {guard.dialog}
    </section>
  );
}
