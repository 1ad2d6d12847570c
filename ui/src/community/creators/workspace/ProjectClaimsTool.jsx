// The Projects section of a creator workspace: claims of control over catalogue projects, each
// with its public evidence, reviewed by moderators; a refused claim is revised, a live one withdrawn.
import { useId, useState } from 'react';
import { ConfirmChangeDialog } from '../../confirmed/index.js';
import { ExternalLink } from '../../kit/ExternalLink.jsx';
import { ToolFormDialog, toolChangeInputs, useToolForm } from '../../workspace/ToolFormDialog.jsx';
import { useToolList } from '../../workspace/useToolList.js';
import { statusClass, workspaceOpen } from '../../workspace/workspaceRules.js';
import { claimOffers } from './creatorWorkspaceRules.js';
import { GlyphStandIn } from '../../../components/GlyphStandIn.jsx';

const ACCOUNT_CHANGED = 'Your account changed. Refresh the workspace.';

function ClaimDialog({ claim, projects, workspace, hookInputs, onClose }) {
  const form = useToolForm(hookInputs, onClose);
  const { change, typed } = form;
  const [projectId, setProjectId] = useState(claim?.projectId ?? '');
  const [evidenceUrl, setEvidenceUrl] = useState(claim?.evidenceUrl ?? '');
  const [evidence, setEvidence] = useState(claim?.evidence ?? '');
  const ids = { project: useId(), link: useId(), evidence: useId() };
  const submit = () => change.run('claim-submit', {
    spaceId: workspace.id, projectId, evidenceUrl, evidence, ...(claim ? { claimId: claim.id, revision: claim.revision } : {}),
  });
  return (
    <ToolFormDialog title="Associate a catalogue project" form={form} submitLabel="Submit evidence" busyLabel="Submitting…" onSubmit={submit}>
      <label htmlFor={ids.project}>Catalogue project</label>
      <select id={ids.project} required value={projectId} disabled={Boolean(claim)} onChange={typed(setProjectId)}>
        <option value="">Choose your project…</option>
        {projects.map((project) => <option key={project.id} value={project.id}>{String(project.title || project.id)}</option>)}
      </select>
      <label htmlFor={ids.link}>Public HTTPS evidence link</label>
      <input id={ids.link} type="url" required maxLength={1500} placeholder="https://github.com/your-team/your-port"
        value={evidenceUrl} onChange={typed(setEvidenceUrl)} />
      <label htmlFor={ids.evidence}>How does this show your control?</label>
      <textarea id={ids.evidence} required minLength={40} maxLength={4000} rows={6} value={evidence} onChange={typed(setEvidence)} />
      <p className="creator-muted">Explain your maintainer role and link public evidence. A reviewer must make the verification decision.</p>
    </ToolFormDialog>
  );
}

export function ProjectClaimsTool({ request, accountKey, active, profile, workspace, projects, epoch, onChanged, setDirty, setPending }) {
  const [form, setForm] = useState(null);
  const [withdrawing, setWithdrawing] = useState(null);
  const claims = useToolList({
    active, accountKey, epoch, mismatch: ACCOUNT_CHANGED,
    read: (after) => request('claims', { spaceId: workspace.id, ...(after ? { after } : {}) }),
  });
  const mayAdd = active && workspaceOpen(profile, workspace);
  const titleOf = (id) => String(projects.find((project) => project.id === id)?.title || id);
  const hookInputs = toolChangeInputs({ request, accountKey, active, setPending, setDirty, onChanged }, setForm, setWithdrawing);

  return (
    <section className="creator-tool" aria-label="Projects">
      <div className="creator-section-toolbar">
        <div>
          <h3 className="creator-section-heading">Connect your projects</h3>
          <p className="creator-muted">Help reviewers confirm that you maintain or control a catalogue project. Public source evidence is reviewed manually.</p>
        </div>
        <button type="button" className="people-button" disabled={!mayAdd} onClick={() => setForm({ claim: null })}><GlyphStandIn>＋</GlyphStandIn> Associate project</button>
      </div>
      <p className="creator-site-note">Project control is separate from copyright, distribution or selling permission. No passwords, identity documents or private game files.</p>
      {claims.error ? <p className="people-feedback error" role="alert">{claims.error}</p> : null}
      {claims.loading && !claims.items.length ? <p className="creator-muted" role="status">Loading project associations…</p> : null}
      {claims.items.length ? (
        <ul className="creator-records">
          {claims.items.map((claim) => {
            const offers = claimOffers(claim.status);
            return (
              <li key={claim.id}>
                <div className="creator-record-head">
                  <h4>{titleOf(claim.projectId)}</h4>
                  <span className={statusClass(claim.status)}>{String(claim.status ?? '')}</span>
                </div>
                <ExternalLink href={claim.evidenceUrl} className="creator-links">Review source evidence ↗</ExternalLink>
                <p className="creator-lines">{String(claim.evidence ?? '')}</p>
                {claim.reviewNote ? <p className="creator-lines"><strong>Review note:</strong> {String(claim.reviewNote)}</p> : null}
                <div className="creator-card-actions">
                  {offers.revise ? (
                    <button type="button" className="people-button secondary" disabled={!mayAdd} onClick={() => setForm({ claim })}>Revise evidence</button>
                  ) : null}
                  {offers.withdraw ? (
                    <button type="button" className="people-button secondary" disabled={!active} onClick={() => setWithdrawing(claim)}>Withdraw association</button>
                  ) : null}
                </div>
              </li>
            );
          })}
        </ul>
      ) : !claims.loading && !claims.error ? (
        <div className="creator-empty">
          <h4>Which projects are yours?</h4>
          <p>Submit evidence for a catalogue project you maintain. At least one approved association is required before page review.</p>
        </div>
      ) : null}
      {claims.cursor ? (
        <button type="button" className="people-button secondary creator-load" disabled={claims.loading} onClick={claims.loadMore}>Load more associations</button>
      ) : null}
      {form ? (
        <ClaimDialog claim={form.claim} projects={projects} workspace={workspace} hookInputs={hookInputs} onClose={() => setForm(null)} />
      ) : null}
      {withdrawing ? (
        <ConfirmChangeDialog title="Withdraw project association?" action="claim-withdraw" confirmLabel="Withdraw association"
          payload={{ claimId: withdrawing.id, revision: withdrawing.revision }} onClose={() => setWithdrawing(null)} {...hookInputs}>
          <p>This project will no longer be presented as associated with this creator. If it is the last approved project, the storefront will stop being public. Project-specific updates will be hidden.</p>
        </ConfirmChangeDialog>
      ) : null}
    </section>
  );
}
