// A curator guide's workspace: enabling the guide, its page draft with featured picks and lists,
// the recommendations, branding and team through the creators area, the user's own credit, and
// publication control. The draft belongs to the account that opened the workspace and to the
// revisions it was started from; a newer saved revision is offered, never pushed over the draft.
import { useCallback, useRef, useState } from 'react';
import { useCommunityLeaveGuard } from '../../kit/useCommunityLeaveGuard.jsx';
import { emptyCuratorDocument } from '../../rules/documentRules.js';
import { useCuratorChange } from '../curatorChange.jsx';
import { CuratorDraftPreview } from './CuratorDraftPreview.jsx';
import { CuratorPageTool } from './CuratorPageTool.jsx';
import { CuratorWorkspaceHeading } from './CuratorWorkspaceHeading.jsx';
import { SavedRevisionDialog } from './SavedRevisionDialog.jsx';
import { CuratorRecommendationsTool } from './CuratorRecommendationsTool.jsx';
import { CuratorWorkspaceTools, PAGE_CONFIRMATIONS, PageConfirmation } from './CuratorWorkspaceTools.jsx';
import { useCuratorWorkspaceRecord } from './useCuratorWorkspaceRecord.js';
import { listOf } from '../../kit/lists.js';
import { useLatest } from '../../../view/useLatest.js';

export { WORKSPACE_TEXTS } from './useCuratorWorkspaceRecord.js';
const TOOL_GUARD_TEXTS = {
  title: 'Keep your curator draft?',
  text: 'Your draft or unconfirmed action is kept in this window. Keep editing, or discard it before switching tools.',
};
const copyOf = (value) => structuredClone(value);

/** The draft a loaded record starts: its saved page, or the workspace's name and address before the guide exists. */
export function draftOf(record) {
  if (record?.enabled) return { ...emptyCuratorDocument(), ...copyOf(record.document || {}) };
  return { ...emptyCuratorDocument(), title: record?.spaceTitle || '', slug: record?.spaceSlug || record?.slug || '' };
}

export function CuratorWorkspace({ id, request, toolsRequest, chooseImage, accountKey, active, profile, epoch, onBack, onChanged, onConnect,
  onProfileSetup, onOpenGame, onOpenForum, onOpenProfile, setDirty: setScreenDirty, setPending }) {
  const original = useRef(accountKey);
  const [draft, setDraft] = useState(emptyCuratorDocument);
  const [error, setError] = useState('');
  const [tool, setTool] = useState('page');
  const [confirming, setConfirming] = useState(null);
  const [previewing, setPreviewing] = useState(false);
  const [reviewing, setReviewing] = useState(false);
  const [base, setBase] = useState(null);
  const [dirty, setDirtyState] = useState(false);
  const [reloads, setReloads] = useState(0);
  const guard = useCommunityLeaveGuard(null, setError, TOOL_GUARD_TEXTS);
  const setDirty = useCallback((value) => {
    setDirtyState(Boolean(value));
    setScreenDirty(value);
    guard.setDirty(value);
  }, [setScreenDirty, guard.setDirty]); // eslint-disable-line react-hooks/exhaustive-deps

  const mine = active && accountKey === original.current;
  const latest = useLatest({ dirty, base });
  const startDraft = useCallback((loaded) => {
    setBase({ revision: loaded.revision, spaceRevision: loaded.spaceRevision });
    setDraft(draftOf(loaded));
  }, []);

  const { record, projects, ready, loading, load } = useCuratorWorkspaceRecord({ mine, request, id, original, latest, startDraft, setError,
    epoch, reloads });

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
          <CuratorWorkspaceHeading record={record} enabled={enabled} mayEdit={mayEdit} tool={tool} switchTool={switchTool} />
          {tool === 'page' ? (
            <CuratorPageTool record={record} draft={draft} edit={edit} page={page} enabled={enabled} owner={owner} newerSaved={newerSaved}
              approved={approved} formDisabled={formDisabled} maySubmit={maySubmit} readyView={readyView} submitPage={submitPage}
              openConfirmation={openConfirmation} setPreviewing={setPreviewing} setReviewing={setReviewing} />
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
        <CuratorDraftPreview id={id} draft={draft} approved={approved} request={request} accountKey={accountKey} onOpenGame={onOpenGame}
          onOpenForum={onOpenForum} onOpenProfile={onOpenProfile} onClose={() => setPreviewing(false)} />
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
