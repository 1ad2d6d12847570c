// The moderators' review queue of the creators screen: page submissions, project control claims
// and content reports, each decided with a note in a confirmed change.
import { useId, useState } from 'react';
import { ConfirmChangeDialog } from '../../confirmed/index.js';
import { ExternalLink } from '../../kit/ExternalLink.jsx';
import { BrandingImage, accentClass, formatCommunityDate } from '../../storefront/index.js';
import { useToolList } from '../../workspace/useToolList.js';
import { draftFromService } from '../../workspace/workspaceRules.js';
import { reportDecisions } from './creatorWorkspaceRules.js';
import '../../styles/creatorWorkspace.css';

const ACCESS_CHANGED = 'Review access changed. Refresh your account.';
const KINDS = [['pages', 'Page submissions', 'page submissions'], ['claims', 'Project control', 'project claims'],
  ['reports', 'Content reports', 'content reports']];
const PAGE_APPROVAL = 'I reviewed this exact submitted revision and its branding. Publish it using the creator’s recorded consent.';
const text = (value) => String(value ?? '');

function DecisionDialog({ decision, hookInputs, onClose }) {
  const [note, setNote] = useState('');
  const id = useId();
  const approvingPage = decision.action === 'review-page' && decision.data.decision === 'approve';
  return (
    <ConfirmChangeDialog title={approvingPage ? 'Approve and publish this revision?' : 'Record this review decision?'}
      action={decision.action} confirmLabel="Record decision" requireConsent={approvingPage ? PAGE_APPROVAL : false}
      payload={() => ({ ...decision.data, note })} onClose={onClose} {...hookInputs}>
      <p>Decision: {decision.data.decision}. The record’s current role, revision and publication eligibility will be checked again before saving.</p>
      <label htmlFor={id}>Review note</label>
      <textarea id={id} required minLength={20} maxLength={1500} rows={5} value={note} onChange={(event) => {
        setNote(event.target.value);
        hookInputs.setDirty?.(true);
      }} />
      <p className="creator-muted">Review notes can be shown to the creator. Keep personal or unrelated private information out of them.</p>
    </ConfirmChangeDialog>
  );
}

function PageSubmission({ record, request, accountKey }) {
  const document = draftFromService(record.document);
  return (
    <>
      {document.bannerId ? (
        <BrandingImage assetId={document.bannerId} reviewId={record.id} request={request} title={document.title} color={document.color}
          identityKey={accountKey} banner />
      ) : null}
      <div className="creator-review-brand">
        <BrandingImage assetId={document.logoId} reviewId={record.id} request={request} title={document.title} color={document.color}
          identityKey={accountKey} />
        <div>
          <h4>{document.title}</h4>
          {document.tagline ? <p>{document.tagline}</p> : null}
          <p className="creator-muted">/creators/{document.slug}</p>
        </div>
      </div>
      {document.about ? <p className="creator-lines">{document.about}</p> : null}
      <p><strong>Featured projects</strong> {document.featured.length ? document.featured.join(', ') : 'None selected'}</p>
      {document.series.map((list) => (
        <div key={list.id}>
          <p><strong>{list.title}</strong> {list.description}</p>
          <p className="creator-muted">{list.projects.join(', ')}</p>
        </div>
      ))}
      <p className="creator-muted">
        {text(record.kind)} · {text(record.state)} · {record.ownerActive ? 'Owner active' : 'Owner inactive'}
        {record.moderationHold ? ' · Moderation hold' : ''}
      </p>
    </>
  );
}

function ClaimRecord({ record }) {
  return (
    <>
      <h4>{text(record.spaceName)}</h4>
      <p>Project: {text(record.projectId)}</p>
      <ExternalLink href={record.evidenceUrl} className="creator-links">Open public evidence ↗</ExternalLink>
      <p className="creator-lines">{text(record.evidence)}</p>
      <p className="creator-site-note">Confirm actual project control. This approval grants no payment or distribution authority.</p>
    </>
  );
}

function ReportRecord({ record }) {
  const snapshot = record.snapshot || {};
  const moderation = record.moderation || {};
  const state = record.updateId ? moderation.updateState : moderation.spaceState;
  return (
    <>
      <h4>{text(snapshot.document?.title || snapshot.title)}</h4>
      <p className="creator-lines">{text(snapshot.document?.about || snapshot.body)}</p>
      <p><strong>Report reason</strong></p>
      <p className="creator-lines">{text(record.reason)}</p>
      <p className="creator-muted">Selected public snapshot · current {text(state)}</p>
    </>
  );
}

function decisionsOf(kind, record) {
  if (kind === 'pages') {
    return [
      { label: 'Approve & publish', action: 'review-page', data: { pageId: record.id, revision: record.revision, decision: 'approve' } },
      { label: 'Request changes / reject', action: 'review-page', data: { pageId: record.id, revision: record.revision, decision: 'reject' } },
    ];
  }
  if (kind === 'claims') {
    return [
      { label: 'Approve project control', action: 'review-claim', data: { claimId: record.id, revision: record.revision, decision: 'approve' } },
      { label: 'Request changes / reject', action: 'review-claim', data: { claimId: record.id, revision: record.revision, decision: 'reject' } },
    ];
  }
  return reportDecisions(record);
}

export function CreatorReviewQueue({ request, accountKey, active, setDirty, setPending, onSaved }) {
  const [kind, setKind] = useState('pages');
  const [reloads, setReloads] = useState(0);
  const [deciding, setDeciding] = useState(null);
  const queue = useToolList({
    active, accountKey, epoch: reloads, listKey: kind, mismatch: ACCESS_CHANGED, emptyOnFailure: true,
    check: (reply) => (reply?.isModerator === true ? '' : ACCESS_CHANGED),
    read: (after) => request('moderation', { kind, ...(after ? { after } : {}) }),
  });
  const saved = (reply) => {
    setDeciding(null);
    setDirty?.(false);
    onSaved?.(reply);
    setReloads((count) => count + 1);
  };
  const hookInputs = { request, accountKey, active, onSaved: saved, setPending, setDirty };
  const [, , noun] = KINDS.find(([key]) => key === kind);

  return (
    <section className="creator-review" aria-label="Creator review queue">
      <nav className="creator-subtabs" aria-label="Creator review type">
        {KINDS.map(([key, label]) => (
          <button key={key} type="button" aria-current={kind === key ? 'page' : undefined} onClick={() => setKind(key)}>{label}</button>
        ))}
      </nav>
      <h2 className="creator-section-heading">Creator review queue</h2>
      <p className="creator-muted">Review the selected submission or report. Moderator access does not open unrelated private drafts or team rosters.</p>
      {queue.error ? <p className="people-feedback error" role="alert">{queue.error}</p> : null}
      {queue.loading && !queue.items.length ? <p className="creator-muted" role="status">Loading selected reviews…</p> : null}
      {queue.items.length ? (
        <ul className="creator-records">
          {queue.items.map((record) => (
            <li key={record.id} className={kind === 'pages' ? accentClass(record.document?.color) : undefined}>
              <p className="creator-kicker">{formatCommunityDate(record.createdAt)} · revision {text(record.revision)}</p>
              {kind === 'pages' ? <PageSubmission record={record} request={request} accountKey={accountKey} />
                : kind === 'claims' ? <ClaimRecord record={record} /> : <ReportRecord record={record} />}
              <div className="creator-card-actions">
                {decisionsOf(kind, record).map((decision) => (
                  <button key={decision.label} type="button" className="people-button secondary" disabled={!active}
                    onClick={() => setDeciding(decision)}>{decision.label}</button>
                ))}
              </div>
            </li>
          ))}
        </ul>
      ) : !queue.loading && !queue.error ? (
        <div className="creator-empty">
          <h3>Queue clear.</h3>
          <p>No pending {noun}.</p>
        </div>
      ) : null}
      {queue.cursor ? (
        <button type="button" className="people-button secondary creator-load" disabled={queue.loading} onClick={queue.loadMore}>Load more reviews</button>
      ) : null}
      {deciding ? <DecisionDialog decision={deciding} hookInputs={hookInputs} onClose={() => setDeciding(null)} /> : null}
    </section>
  );
}
