// The Invitations tab of the creators screen: team invitations and ownership transfers addressed
// to the user, each accepted or declined in a confirmed change.
import { useState } from 'react';
import { ConfirmChangeDialog } from '../../confirmed/index.js';
import { formatCommunityDate } from '../../storefront/index.js';
import { useToolList } from '../../workspace/useToolList.js';
import '../../styles/creatorWorkspace.css';

const ACCOUNT_CHANGED = 'Your account changed. Refresh before opening invitations.';
const LISTS = [
  { key: 'invitations', heading: 'Team invitations', empty: 'No pending team invitations.', more: 'Load more invitations' },
  { key: 'transfers', heading: 'Ownership transfers', empty: 'No pending ownership transfers.', more: 'Load more transfers' },
];

function confirmationOf(answer) {
  const { list, decision } = answer;
  if (decision === 'decline') return { title: 'Decline this request?', confirmLabel: 'Decline request', consent: false };
  return list === 'invitations'
    ? { title: 'Join this creator team?', confirmLabel: 'Accept team invitation',
      consent: 'Share my contact name and handle privately with current and future members of this team.' }
    : { title: 'Accept ownership?', confirmLabel: 'Accept ownership',
      consent: 'I accept ownership and understand that publication stops until project control is reviewed again.' };
}

function payloadOf({ list, decision, request: pending }, shareCredit) {
  if (list === 'transfers') return { transferId: pending.id, revision: pending.revision, decision };
  const accept = decision === 'accept' ? { shareIdentity: true, shareCredit } : {};
  return { invitationId: pending.id, revision: pending.revision, decision, ...accept };
}

function AnswerDialog({ answer, profile, hookInputs, onClose }) {
  const [shareCredit, setShareCredit] = useState(false);
  const creditable = Boolean(profile?.isPublic) && profile?.status === 'active';
  const joining = answer.list === 'invitations' && answer.decision === 'accept';
  const { title, confirmLabel, consent } = confirmationOf(answer);
  return (
    <ConfirmChangeDialog title={title} confirmLabel={confirmLabel} requireConsent={consent}
      action={answer.list === 'invitations' ? 'invite-respond' : 'transfer-respond'}
      payload={() => payloadOf(answer, creditable && shareCredit)} onClose={onClose} {...hookInputs}>
      <p><strong>{String(answer.request.spaceName ?? '')}</strong></p>
      {joining ? (
        <>
          <p>You’ll join as an editor. Your private bio and avatar stay private.</p>
          <label className="creator-check">
            <input type="checkbox" checked={creditable && shareCredit} disabled={!creditable}
              onChange={(event) => setShareCredit(event.target.checked)} />
            <span>Also show my public profile in the storefront’s team credits.</span>
          </label>
          {profile?.isPublic ? null : <p className="creator-muted">Public credit needs a public, active profile. You can join without a credit.</p>}
        </>
      ) : answer.decision === 'accept' ? (
        <p>The current owner remains an editor. Approved project associations return to review, pending page review is withdrawn and pending invitations are cancelled.</p>
      ) : <p>The existing team and owner will stay unchanged.</p>}
    </ConfirmChangeDialog>
  );
}

function PendingRequest({ list, pending, disabled, onAnswer }) {
  const inviter = pending.inviter;
  return (
    <li>
      <h4>{String(pending.spaceName ?? '')}</h4>
      {inviter ? (
        <p className="creator-muted">Invited by {String(inviter.displayName ?? '')} · @{String(inviter.handle ?? '')} · Identity shared with this invitation</p>
      ) : null}
      <p className="creator-muted">Expires {formatCommunityDate(pending.expiresAt)}</p>
      {list === 'transfers' ? (
        <p>Accepting makes you the owner, hides publication and sends existing project verification back for review. The former owner stays as an editor.</p>
      ) : null}
      <div className="creator-card-actions">
        <button type="button" className="people-button" disabled={disabled} onClick={() => onAnswer('accept')}>Review &amp; accept</button>
        <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onAnswer('decline')}>Decline</button>
      </div>
    </li>
  );
}

export function CreatorInvitations({ request, accountKey, active, profile, setDirty, setPending, onSaved }) {
  const [answer, setAnswer] = useState(null);
  const [reloads, setReloads] = useState(0);
  const lists = {
    invitations: useToolList({ active, accountKey, epoch: reloads, listKey: accountKey ?? '', mismatch: ACCOUNT_CHANGED,
      read: (after) => request('invitations', after ? { after } : {}) }),
    transfers: useToolList({ active, accountKey, epoch: reloads, listKey: accountKey ?? '', mismatch: ACCOUNT_CHANGED,
      read: (after) => request('transfers', after ? { after } : {}) }),
  };
  const error = lists.invitations.error || lists.transfers.error;
  const saved = (reply) => {
    setAnswer(null);
    setDirty?.(false);
    setReloads((count) => count + 1);
    onSaved?.(reply);
  };
  const hookInputs = { request, accountKey, active, onSaved: saved, setPending, setDirty };

  return (
    <section className="creator-invitations" aria-label="Invitations">
      <h2 className="creator-section-heading">Build something together.</h2>
      <p className="creator-muted">Joining shares your contact name and handle privately with the team. Public credit is a separate choice.</p>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {LISTS.map(({ key, heading, empty, more }) => {
        const list = lists[key];
        return (
          <section key={key} aria-label={heading}>
            <h3>{heading}</h3>
            {list.items.length ? (
              <ul className="creator-records">
                {list.items.map((pending) => (
                  <PendingRequest key={pending.id} list={key} pending={pending} disabled={!active}
                    onAnswer={(decision) => setAnswer({ list: key, decision, request: pending })} />
                ))}
              </ul>
            ) : <p className="creator-muted">{list.loading ? 'Checking…' : empty}</p>}
            {list.cursor ? (
              <button type="button" className="people-button secondary creator-load" disabled={list.loading} onClick={list.loadMore}>{more}</button>
            ) : null}
          </section>
        );
      })}
      {answer ? <AnswerDialog answer={answer} profile={profile} hookInputs={hookInputs} onClose={() => setAnswer(null)} /> : null}
    </section>
  );
}
