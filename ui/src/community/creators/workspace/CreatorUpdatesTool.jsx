// The Updates section of a creator workspace: news for the storefront's followers, written as
// private drafts and published, unpublished or deleted one confirmed change at a time.
import { useState } from 'react';
import { ConfirmChangeDialog } from '../../confirmed/index.js';
import { formatCommunityDate } from '../../storefront/index.js';
import { CreatorUpdateEditor } from './CreatorUpdateEditor.jsx';
import { toolChangeInputs } from '../../workspace/ToolFormDialog.jsx';
import { useToolList } from '../../workspace/useToolList.js';
import { statusClass, workspaceOpen } from '../../workspace/workspaceRules.js';
import { updateOffers } from './creatorWorkspaceRules.js';
import { GlyphStandIn } from '../../../components/GlyphStandIn.jsx';

const ACCOUNT_CHANGED = 'Your account changed. Refresh the workspace.';
const CONFIRMATIONS = {
  'update-publish': {
    title: 'Publish this update?', confirmLabel: 'Publish update',
    consent: 'Publish this saved draft publicly on the storefront and in follower feeds.',
    text: 'Editing a published update keeps its original place in the feed. Only the explicitly published draft becomes public.',
    extra: { shareUpdate: true },
  },
  'update-delete': {
    title: 'Delete this update?', confirmLabel: 'Delete update',
    text: 'This removes the update text from public and workspace views. Reports and action receipts can remain.',
  },
  'update-unpublish': {
    title: 'Unpublish this update?', confirmLabel: 'Unpublish update',
    text: 'This update will return to a private draft and leave public views.',
  },
};

export function CreatorUpdatesTool({ request, accountKey, active, profile, workspace, projects, epoch, onChanged, setDirty, setPending }) {
  const [editing, setEditing] = useState(null);
  const [confirming, setConfirming] = useState(null);
  const updates = useToolList({
    active, accountKey, epoch, mismatch: ACCOUNT_CHANGED,
    read: (after) => request('updates', { spaceId: workspace.id, view: 'manage', ...(after ? { after } : {}) }),
  });
  const mayAdd = active && workspaceOpen(profile, workspace);
  const hookInputs = toolChangeInputs({ request, accountKey, active, setPending, setDirty, onChanged }, setEditing, setConfirming);
  const confirmation = confirming ? CONFIRMATIONS[confirming.action] : null;

  return (
    <section className="creator-tool" aria-label="Updates">
      <div className="creator-section-toolbar">
        <div>
          <h3 className="creator-section-heading">Keep your community close.</h3>
          <p className="creator-muted">Share releases and progress with your storefront followers. Drafts stay with your team until published.</p>
        </div>
        <button type="button" className="people-button" disabled={!mayAdd} onClick={() => setEditing({ update: null })}><GlyphStandIn>＋</GlyphStandIn> Write update</button>
      </div>
      {updates.error ? <p className="people-feedback error" role="alert">{updates.error}</p> : null}
      {updates.loading && !updates.items.length ? <p className="creator-muted" role="status">Loading your updates…</p> : null}
      {updates.items.length ? (
        <ul className="creator-records">
          {updates.items.map((update) => {
            const draft = update.draft || {};
            const offers = updateOffers(update, Boolean(workspace.isPublic));
            const when = update.publishedAt ? `· First published ${formatCommunityDate(update.publishedAt)}` : '· Private draft';
            return (
              <li key={update.id}>
                <div className="creator-record-head">
                  <h4>{String(draft.title ?? '')}</h4>
                  <span className={statusClass(update.state)}>{String(update.state ?? '')}</span>
                </div>
                <p className="creator-kicker">{String(draft.kind ?? '')} {when}</p>
                <p className="creator-update-body creator-lines">{String(draft.body ?? '')}</p>
                {update.hasPendingEdit ? <p className="creator-site-note">This is your private edit. The public update still shows its last published text.</p> : null}
                <div className="creator-card-actions">
                  {offers.edit ? (
                    <button type="button" className="people-button secondary" disabled={!mayAdd} onClick={() => setEditing({ update })}>Edit draft</button>
                  ) : null}
                  {offers.publish ? (
                    <button type="button" className="people-button" disabled={!mayAdd || !workspace.isPublic}
                      onClick={() => setConfirming({ action: 'update-publish', update })}>Publish update</button>
                  ) : null}
                  {offers.unpublish ? (
                    <button type="button" className="people-button secondary" disabled={!active}
                      onClick={() => setConfirming({ action: 'update-unpublish', update })}>Unpublish</button>
                  ) : null}
                  <button type="button" className="people-button secondary" disabled={!active}
                    onClick={() => setConfirming({ action: 'update-delete', update })}>Delete update</button>
                </div>
                {offers.note ? <p className="creator-muted">{offers.note}</p> : null}
              </li>
            );
          })}
        </ul>
      ) : !updates.loading && !updates.error ? (
        <div className="creator-empty">
          <h4>Something worth sharing?</h4>
          <p>Post a milestone, a release or a small glimpse of what’s next.</p>
        </div>
      ) : null}
      {updates.cursor ? (
        <button type="button" className="people-button secondary creator-load" disabled={updates.loading} onClick={updates.loadMore}>Load older updates</button>
      ) : null}
      {editing ? (
        <CreatorUpdateEditor update={editing.update} projects={projects} workspace={workspace} hookInputs={hookInputs}
          onClose={() => setEditing(null)} />
      ) : null}
      {confirmation ? (
        <ConfirmChangeDialog title={confirmation.title} action={confirming.action} confirmLabel={confirmation.confirmLabel}
          requireConsent={confirmation.consent || false} onClose={() => setConfirming(null)}
          payload={{ updateId: confirming.update.id, revision: confirming.update.revision, ...confirmation.extra }} {...hookInputs}>
          <p>{confirmation.text}</p>
          <blockquote className="creator-quote">
            <strong>{String(confirming.update.draft?.title ?? '')}</strong>
            <span className="creator-lines">{String(confirming.update.draft?.body ?? '')}</span>
          </blockquote>
        </ConfirmChangeDialog>
      ) : null}
    </section>
  );
}
