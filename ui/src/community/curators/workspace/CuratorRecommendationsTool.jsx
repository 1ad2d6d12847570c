// The workspace's recommendations: private drafts, submissions and approved revisions, newest
// first, with the editor and the submit and withdraw confirmations. A background refresh of the
// first page keeps the place of a longer list.
import { useCallback, useEffect, useRef, useState } from 'react';
import { DISCLOSURE_LABELS } from '../../rules/documentRules.js';
import { ProjectPicture, VerdictBadge, testingText, verdictLabel } from '../RecommendationCard.jsx';
import { CuratorConfirmDialog } from '../curatorChange.jsx';
import { mergeRecommendations } from '../curatorLists.js';
import { RecommendationEditor } from './RecommendationEditor.jsx';
import { messageOf } from '../../kit/communityErrors.js';
import { listOf } from '../../kit/lists.js';
import { GlyphStandIn } from '../../../components/GlyphStandIn.jsx';
import { useLatest } from '../../../view/useLatest.js';

const ACCESS_LOST = new Set([401, 403, 404]);
const SUBMITTABLE = new Set(['draft', 'rejected', 'withdrawn']);
const KICKERS = { submitted: 'AWAITING REVIEW', approved: 'APPROVED REVISION' };

function publicLine(item) {
  if (!item.publicNumber) return null;
  if (item.withdrawn) return 'Public recommendation withdrawn.';
  if (item.hasPendingEdit) return 'An earlier approved recommendation stays public while this draft is edited.';
  return 'No private text differs from the approved recommendation.';
}

function Summary({ item }) {
  return (
    <>
      <p><strong>{item.project?.title || item.projectId}</strong></p>
      <VerdictBadge verdict={item.document?.verdict} />
      <p className="creator-update-body">{item.document?.body}</p>
      <p>{DISCLOSURE_LABELS[item.document?.disclosure] || ''}</p>
      <p>{testingText(item.document)}</p>
    </>
  );
}

export function CuratorRecommendationsTool({ request, accountKey, active, canEdit, profile, workspace, projects, epoch, onChanged,
  onAccessError, setDirty, setPending }) {
  const original = useRef(accountKey);
  const [list, setList] = useState({ items: [], nextCursor: null });
  const [loaded, setLoaded] = useState(false);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [editing, setEditing] = useState(null);
  const [confirming, setConfirming] = useState(null);
  const seq = useRef(0);
  const held = useLatest(list);
  const accessError = useLatest(onAccessError);
  const permitted = active && accountKey === original.current;

  const load = useCallback(async (after = '') => {
    if (!permitted) return;
    const current = ++seq.current;
    setLoading(true);
    try {
      const reply = await request('recommendations', { spaceId: workspace.id, view: 'manage', ...(after ? { after } : {}) });
      if (current !== seq.current) return;
      if ((reply?.accountKey ?? null) !== original.current) return;
      setList(mergeRecommendations(held.current, reply, { earlier: Boolean(after) }));
      setLoaded(true);
      setError('');
    } catch (failure) {
      if (current !== seq.current) return;
      setError(messageOf(failure));
      setLoaded(false);
      if (ACCESS_LOST.has(failure?.status)) accessError.current?.();
    } finally {
      if (current === seq.current) setLoading(false);
    }
  }, [permitted, request, workspace.id]);

  useEffect(() => {
    load();
  }, [load, epoch]);

  const saved = () => {
    setEditing(null);
    setConfirming(null);
    setDirty(false);
    load();
    onChanged?.();
  };
  const hook = { request, accountKey, active: permitted && loaded, setDirty, setPending, onSaved: saved };
  const profileActive = profile?.status === 'active';
  const mayWithdraw = (item) => profileActive || workspace.isOwner || item.self;
  return (
    <section className="curator-workspace-recommendations" aria-label="Recommendations">
      <div className="creator-section-heading">
        <h2>A considered opinion, for each project.</h2>
        <p>Keep drafts private, disclose your connection and submit the exact recommendation you want published.</p>
        <button type="button" className="people-button" disabled={!loaded || !canEdit} onClick={() => setEditing({ item: null })}>
          <GlyphStandIn>＋</GlyphStandIn> Write recommendation
        </button>
      </div>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {!loaded ? (
        <p role="status">{loading ? 'Checking your recommendation access…' : 'Recommendations are unavailable until this workspace access is checked.'}</p>
      ) : list.items.length ? (
        list.items.map((item) => {
          const line = publicLine(item);
          return (
            <article key={item.id} className="curator-private-record">
              <div className="curator-record-heading">
                <ProjectPicture project={item.project} width={160} height={90} />
                <div>
                  <p className="creator-kicker">{KICKERS[item.status] || 'PRIVATE DRAFT'}{item.moderationHold ? ' · PUBLICATION ON HOLD' : ''}</p>
                  <h3>{item.project?.title || item.projectId}</h3>
                  <p>{verdictLabel(item.document?.verdict)} · {DISCLOSURE_LABELS[item.document?.disclosure] || ''}</p>
                </div>
              </div>
              <p className="creator-update-body curator-body">{item.document?.body}</p>
              {item.reviewNote ? <p><strong>Review note</strong> {item.reviewNote}</p> : null}
              {line ? <p className="creator-muted">{line}</p> : null}
              {item.moderationHold ? (
                <p className="creator-muted">This recommendation has a moderation hold. Private changes cannot restore publication; the hold must be resolved separately.</p>
              ) : null}
              <div className="creator-editor-actions">
                <button type="button" className="people-button secondary" disabled={!canEdit} onClick={() => setEditing({ item })}>Edit private draft</button>
                {SUBMITTABLE.has(item.status) ? (
                  <button type="button" className="people-button" disabled={!canEdit}
                    onClick={() => setConfirming({ action: 'recommendation-submit', item })}>Submit recommendation</button>
                ) : null}
                {item.status === 'submitted' || (item.publicNumber && !item.withdrawn) ? (
                  <button type="button" className="people-button secondary" disabled={!mayWithdraw(item)}
                    onClick={() => setConfirming({ action: 'recommendation-withdraw', item })}>Withdraw recommendation</button>
                ) : null}
              </div>
            </article>
          );
        })
      ) : (
        <div className="creator-empty">
          <h3>Your first recommendation starts here.</h3>
          <p>Choose an actual catalogue project and explain what readers should know. Saving a draft does not publish it.</p>
        </div>
      )}
      {loaded && list.nextCursor ? (
        <button type="button" className="people-button secondary creator-load" disabled={loading} onClick={() => load(list.nextCursor)}>
          Load earlier recommendations
        </button>
      ) : null}
      {editing ? (
        <RecommendationEditor item={editing.item} workspace={workspace} projects={projects} {...hook} active={permitted && loaded && canEdit}
          onAccessError={onAccessError} onClose={() => { setEditing(null); setDirty(false); }} />
      ) : null}
      {confirming?.action === 'recommendation-submit' ? (
        <CuratorConfirmDialog {...hook} active={permitted && loaded && canEdit} action="recommendation-submit" title="Submit this recommendation?"
          confirmLabel="Submit for review" requireConsent="I consent to publication of this exact recommendation, testing statement and disclosure."
          payload={{ recommendationId: confirming.item.id, revision: confirming.item.revision, publicationConsent: true }}
          onClose={() => setConfirming(null)}>
          <Summary item={confirming.item} />
          <p>Only this selected saved revision is submitted. Public changes need a separate staff decision.</p>
        </CuratorConfirmDialog>
      ) : null}
      {confirming?.action === 'recommendation-withdraw' ? (
        <CuratorConfirmDialog {...hook} action="recommendation-withdraw" title="Withdraw this recommendation?" confirmLabel="Withdraw recommendation"
          payload={{ recommendationId: confirming.item.id, revision: confirming.item.revision }} onClose={() => setConfirming(null)}>
          <Summary item={confirming.item} />
          <p>This hides the current public recommendation and cancels pending submission. Private drafts are kept.</p>
        </CuratorConfirmDialog>
      ) : null}
    </section>
  );
}
