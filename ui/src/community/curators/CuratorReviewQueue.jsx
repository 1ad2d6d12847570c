// The moderators' review tab of the curators screen: page submissions, recommendations, reports
// and held content, each decided on the exact selection with a note, as a confirmed curators change.
import { useId, useRef, useState } from 'react';
import { ConfirmChangeDialog } from '../confirmed/index.js';
import { ExternalLink } from '../kit/ExternalLink.jsx';
import { communityArtwork } from '../projectArtwork.js';
import { DISCLOSURE_LABELS, VERDICT_LABELS } from '../rules/documentRules.js';
import { hashCuratorChange } from '../rules/canonicalJson.js';
import { BrandingImage } from '../storefront/index.js';
import { CURATOR_DECISION_TITLES, CURATOR_REVIEW_VIEWS, curatorContentHeld, curatorDecisions } from './curatorReview.js';
import { useToolList } from '../workspace/useToolList.js';
import '../styles/creatorWorkspace.css';
import { listOf } from '../kit/lists.js';

const CONSENT = 'I reviewed this selected revision and its effect on publication.';
const RESTORING = 'Restoration can expose only an already approved public revision. It does not publish private edits or reinstate withdrawn content.';
const text = (value) => (typeof value === 'string' ? value : '');

function ProjectPicture({ project }) {
  const picture = communityArtwork(project?.id);
  return picture ? <img className="curator-report-game" src={picture} alt="" width={320} height={180} loading="lazy" /> : null;
}

/** The title and text a record shows, and its decision dialog quotes. */
function shownOf(view, item) {
  const document = item.document || {};
  const snapshot = item.snapshot || {};
  if (view === 'pages') return { title: text(document.title), body: text(document.about) };
  if (view === 'recommendations') return { title: text(item.project?.title), body: text(document.body) };
  if (item.recommendationId) {
    return { title: text(item.project?.title) || text(snapshot.curator?.title), body: text(snapshot.recommendation?.document?.body) };
  }
  return { title: text(snapshot.document?.title), body: text(snapshot.document?.about) };
}

function PageItem({ item, request, accountKey }) {
  const document = item.document || {};
  return (
    <>
      <div className="creator-review-brand">
        <BrandingImage assetId={text(document.logoId)} reviewId={item.id} request={request} title={text(document.title)}
          color={document.color} identityKey={accountKey} />
        <div>
          <p className="creator-kicker">SELECTED PAGE SUBMISSION</p>
          <h4>{text(document.title)}</h4>
          <p className="creator-muted">/curators/{text(document.slug)} · {text(document.language)}</p>
        </div>
      </div>
      {document.tagline ? <p>{text(document.tagline)}</p> : null}
      {document.about ? <p className="creator-lines">{text(document.about)}</p> : null}
      <p className="creator-muted">{listOf(document.featured).length} featured picks · {listOf(document.series).length} named lists</p>
      {item.currentOwnerConsent ? null : (
        <p className="creator-site-note">The current owner no longer matches this publication consent. A new owner revision is required.</p>
      )}
    </>
  );
}

function RecommendationItem({ item }) {
  const document = item.document || {};
  const verdict = Object.hasOwn(VERDICT_LABELS, document.verdict) ? document.verdict : '';
  const tested = document.testing === 'tested' ? `Reported version: ${text(document.testedVersion)}` : 'Not tested by this curator';
  return (
    <>
      <ProjectPicture project={item.project} />
      <p className="creator-kicker">SELECTED RECOMMENDATION · {text(item.slug)}</p>
      <h4>{text(item.project?.title)}</h4>
      {verdict ? <span className={`curator-verdict ${verdict}`}>{VERDICT_LABELS[verdict]}</span> : null}
      <p className="creator-lines">{text(document.body)}</p>
      <p className="creator-muted">{DISCLOSURE_LABELS[document.disclosure] || ''} · {tested}</p>
      {item.project?.requirements ? <p className="creator-muted">{text(item.project.requirements)}</p> : null}
      {document.fullReviewUrl ? <ExternalLink href={document.fullReviewUrl} className="creator-links">Full review ↗</ExternalLink> : null}
    </>
  );
}

function ReportedItem({ view, item }) {
  const shown = shownOf(view, item);
  return (
    <>
      <p className="creator-kicker">{view === 'reports' ? 'SELECTED PUBLIC REPORT' : 'HELD APPROVED CONTENT'}</p>
      <h4>{shown.title}</h4>
      {item.recommendationId ? <ProjectPicture project={item.project} /> : null}
      <p className="creator-lines">{shown.body}</p>
      {view === 'reports' ? (
        <>
          <p><strong>Report reason</strong></p>
          <p className="creator-lines">{text(item.reason)}</p>
          <p className="creator-muted">This is the public snapshot at reporting time. Private edits are not part of this report.</p>
        </>
      ) : <p className="creator-muted">This is approved content under a moderation hold. Private drafts are not shown.</p>}
    </>
  );
}

function DecisionDialog({ decision, hookInputs, onClose }) {
  const [note, setNote] = useState('');
  const id = useId();
  return (
    <ConfirmChangeDialog title={CURATOR_DECISION_TITLES[decision.data.decision]} action={decision.action}
      confirmLabel="Record reviewed decision" requireConsent={CONSENT} payload={() => ({ ...decision.data, note })}
      onClose={onClose} {...hookInputs} hashRequest={hashCuratorChange}>
      <p><strong>{decision.shown.title}</strong></p>
      <blockquote className="creator-quote"><span className="creator-lines">{decision.shown.body}</span></blockquote>
      <p className="creator-muted">{RESTORING}</p>
      <label htmlFor={id}>Review note</label>
      <textarea id={id} required minLength={20} maxLength={1500} rows={5} value={note} onChange={(event) => {
        setNote(event.target.value);
        hookInputs.setDirty?.(true);
      }} />
    </ConfirmChangeDialog>
  );
}

export function CuratorReviewQueue({ request, accountKey, active, epoch, setDirty, setPending, guard, onSaved }) {
  const [view, setView] = useState('pages');
  const [reloads, setReloads] = useState(0);
  const [deciding, setDeciding] = useState(null);
  const original = useRef(accountKey).current;
  const permitted = Boolean(active) && accountKey === original;
  const queue = useToolList({
    active: permitted, accountKey, epoch: `${epoch}:${reloads}`, listKey: view, emptyOnFailure: true,
    read: (after) => request('moderation', { view, ...(after ? { after } : {}) }),
  });
  const saved = (reply) => {
    setDeciding(null);
    setDirty?.(false);
    setReloads((count) => count + 1);
    onSaved?.(reply);
  };
  const hookInputs = { request, accountKey, active: permitted, onSaved: saved, setPending, setDirty };
  const label = CURATOR_REVIEW_VIEWS.find(([key]) => key === view)[1].toLowerCase();
  const switchTo = (next) => (guard ? guard(() => setView(next)) : setView(next));

  return (
    <section className="creator-review" aria-label="Curator review">
      <nav className="creator-subtabs" aria-label="Curator review queues">
        {CURATOR_REVIEW_VIEWS.map(([key, name]) => (
          <button key={key} type="button" aria-pressed={view === key} onClick={() => view !== key && switchTo(key)}>{name}</button>
        ))}
      </nav>
      <h2 className="creator-section-heading">Review the exact selection.</h2>
      <p className="creator-muted">Page identity, recommendations and private reports have separate decisions. Approval grants no game ownership or distribution rights.</p>
      {queue.error ? <p className="people-feedback error" role="alert">{queue.error}</p> : null}
      {!queue.loaded ? <p className="creator-muted" role="status">Review permissions are being checked or have changed. Kept notes stay in this window.</p> : null}
      {queue.items.length ? (
        <ul className="creator-records">
          {queue.items.map((item) => (
            <li key={item.id} className={curatorContentHeld(item) ? 'is-held' : undefined}>
              {view === 'pages' ? <PageItem item={item} request={request} accountKey={accountKey} />
                : view === 'recommendations' ? <RecommendationItem item={item} /> : <ReportedItem view={view} item={item} />}
              <div className="creator-card-actions">
                {curatorDecisions(view, item).map((decision) => (
                  <button key={decision.label} type="button" className="people-button secondary" disabled={!permitted || decision.disabled}
                    onClick={() => setDeciding({ ...decision, shown: shownOf(view, item) })}>{decision.label}</button>
                ))}
              </div>
            </li>
          ))}
        </ul>
      ) : queue.loaded ? (
        <div className="creator-empty">
          <h3>{view === 'hidden' ? 'No content is currently held.' : `No pending ${label}.`}</h3>
          <p>New submitted selections appear here. Nothing is published by an empty queue.</p>
        </div>
      ) : null}
      {queue.cursor ? (
        <button type="button" className="people-button secondary creator-load" disabled={queue.loading} onClick={queue.loadMore}>Load earlier selections</button>
      ) : null}
      {deciding ? <DecisionDialog decision={deciding} hookInputs={hookInputs} onClose={() => setDeciding(null)} /> : null}
    </section>
  );
}
