// The Team section of a team workspace: the owner invites and removes editors and transfers
// ownership; every member chooses their public credit, and a member who is not the owner may leave.
import { useEffect, useRef, useState } from 'react';
import { ConfirmChangeDialog } from '../confirmed/index.js';
import { formatCommunityDate } from '../storefront/index.js';
import { InviteLookupDialog } from './InviteLookupDialog.jsx';
import { toolChangeInputs } from './ToolFormDialog.jsx';
import { messageOf } from '../kit/communityErrors.js';
import { recordsOf } from '../kit/lists.js';
import { GlyphStandIn } from '../../components/GlyphStandIn.jsx';

const nameOf = (record) => String(record?.contact?.displayName ?? '');

// Each change: its dialog and how its payload is built from the target and the workspace.
const CONFIRMATIONS = {
  invite: (target) => ({
    title: 'Invite this editor?', confirmLabel: 'Send team invitation',
    consent: 'Share my contact name and handle privately with this invited member.',
    text: `${target.displayName} will receive a private invitation. They choose whether to join and whether to show a public credit.`,
    payload: { recipientId: target.recipientId, shareIdentity: true },
  }),
  'transfer-create': (target) => ({
    title: 'Transfer ownership?', confirmLabel: 'Request ownership transfer',
    consent: 'I understand that acceptance makes this member the owner, keeps me as an editor and requires a new project-control review before publication.',
    text: `Only ${nameOf(target)} can accept. Until then, you remain the owner. Acceptance hides the public page and returns project associations to review.`,
    payload: { recipientId: target.id, confirmTransfer: true },
  }),
  'member-remove': (target) => ({
    title: 'Remove this editor?',
    text: `${nameOf(target)} will lose workspace access and any public credit. Pending transfers to them are cancelled.`,
    payload: { memberId: target.id },
  }),
  'member-leave': () => ({
    title: 'Leave this team?',
    text: 'You will lose access to private drafts and leave the public team credits. The owner and other members remain.',
    payload: {},
  }),
  credit: (target) => ({
    title: 'Change your public credit?',
    consent: target.on ? 'Show my public profile in this storefront’s team credits.' : false,
    text: target.on
      ? 'This is separate from privately sharing your name with team members. Your profile must remain public and active for the credit to appear.'
      : 'New public page reads will omit your credit. Your membership and private team contact identity remain.',
    payload: { shareCredit: target.on },
  }),
  'invite-revoke': (target) => ({
    title: 'Cancel this pending request?', text: 'This exact request will be cancelled. The current team owner stays unchanged.',
    ownPayload: { invitationId: target.id, revision: target.revision },
  }),
  'transfer-cancel': (target) => ({
    title: 'Cancel this pending request?', text: 'This exact request will be cancelled. The current team owner stays unchanged.',
    ownPayload: { transferId: target.id, revision: target.revision },
  }),
};

function useTeam({ request, accountKey, active, workspace, epoch }) {
  const [team, setTeam] = useState({ members: [], invitations: [], transfers: [] });
  const [error, setError] = useState('');
  const sequence = useRef(0);
  const owner = Boolean(workspace.isOwner);
  useEffect(() => {
    if (!active) return undefined;
    const mine = ++sequence.current;
    setError('');
    Promise.all([
      request('members', { spaceId: workspace.id }),
      owner ? request('team-pending', { spaceId: workspace.id }) : null,
    ]).then(([members, pending]) => {
      if (mine !== sequence.current) return;
      // Only a complete answer for this account is shown.
      if (members?.accountKey !== accountKey || (pending && pending.accountKey !== accountKey)) return;
      setTeam({ members: recordsOf(members.items), invitations: recordsOf(pending?.invitations), transfers: recordsOf(pending?.transfers) });
    }).catch((failure) => {
      if (mine === sequence.current) setError(messageOf(failure));
    });
    return () => {
      sequence.current += 1;
    };
  }, [request, accountKey, active, workspace.id, owner, epoch]);
  return { ...team, error };
}

function memberLine(member) {
  const handle = member.contact?.handle ? `@${member.contact.handle} · ` : '';
  return `${handle}${String(member.role ?? '')}${member.isSelf ? ' · You' : ''}`;
}

export function CreatorTeamTool({
  request, accountKey, active, profile, workspace, epoch, onChanged, setDirty, setPending, showCredits = true,
}) {
  const team = useTeam({ request, accountKey, active, workspace, epoch });
  const [looking, setLooking] = useState(false);
  const [confirming, setConfirming] = useState(null);
  const owner = Boolean(workspace.isOwner);
  const open = active && workspace.state === 'active' && !workspace.moderationHold;
  const sharing = Boolean(workspace.shareCredit);
  // Removing a credit is always possible; showing one needs a public, active profile.
  const creditDisabled = !active || (!sharing && !(profile?.isPublic && profile?.status === 'active'));
  const hookInputs = toolChangeInputs({ request, accountKey, active, setPending, setDirty, onChanged }, setConfirming);
  const confirm = (action, target = {}) => {
    setLooking(false);
    setConfirming({ action, target, revision: workspace.revision, ...CONFIRMATIONS[action](target) });
  };
  const payload = confirming && (confirming.ownPayload
    || { spaceId: workspace.id, revision: confirming.revision, ...confirming.payload });

  return (
    <section className="creator-tool" aria-label="Team">
      <div className="creator-section-toolbar">
        <div>
          <h3 className="creator-section-heading">Your team, on the same page.</h3>
          <p className="creator-muted">Editors manage drafts, projects and updates. Only the owner can invite, remove or transfer ownership.</p>
        </div>
        {owner ? <button type="button" className="people-button" disabled={!open} onClick={() => setLooking(true)}><GlyphStandIn>＋</GlyphStandIn> Invite editor</button> : null}
      </div>
      {team.error ? <p className="people-feedback error" role="alert">{team.error}</p> : null}
      {active ? (
        <ul className="creator-members">
          {team.members.map((member) => (
            <li key={member.id}>
              <div>
                <h4>{nameOf(member)}</h4>
                <p className="creator-muted">{memberLine(member)}</p>
                <p className="creator-muted">{member.shareCredit && member.contact?.isPublic
                  ? 'Public credit enabled' : 'Contact identity shared privately with the team'}</p>
              </div>
              {owner && !member.isSelf ? (
                <div className="creator-card-actions">
                  <button type="button" className="people-button secondary" disabled={!active}
                    onClick={() => confirm('member-remove', member)}>Remove editor</button>
                  <button type="button" className="people-button secondary" disabled={!open}
                    onClick={() => confirm('transfer-create', member)}>Transfer ownership</button>
                </div>
              ) : null}
            </li>
          ))}
        </ul>
      ) : null}
      {showCredits || !owner ? (
        <div className="creator-team-privacy">
          {showCredits ? (
            <>
              <h4>Your team visibility</h4>
              <p>{sharing ? 'You have opted into public team credit. It appears only while your profile is public and active.'
                : 'You are not shown in the public team credits. Your contact identity is shared privately with members.'}</p>
              <button type="button" className="people-button secondary" disabled={creditDisabled}
                onClick={() => confirm('credit', { on: !sharing })}>{sharing ? 'Remove my public credit' : 'Show my public credit'}</button>
            </>
          ) : null}
          {!owner ? (
            <button type="button" className="people-button secondary" disabled={!active} onClick={() => confirm('member-leave')}>Leave this team</button>
          ) : null}
        </div>
      ) : null}
      {owner ? (
        <div className="creator-pending">
          <h4>Pending team requests</h4>
          {team.invitations.length || team.transfers.length ? (
            <ul>
              {team.invitations.map((invitation) => (
                <li key={invitation.id}>
                  <p><strong>{nameOf(invitation)}</strong></p>
                  <p className="creator-muted">Editor invitation · expires {formatCommunityDate(invitation.expiresAt)}
                    {invitation.contact?.nameWhenInvited ? ' · Name saved when invited' : ''}</p>
                  <button type="button" className="people-button secondary" disabled={!active}
                    onClick={() => confirm('invite-revoke', invitation)}>Cancel invitation</button>
                </li>
              ))}
              {team.transfers.map((transfer) => (
                <li key={transfer.id}>
                  <p><strong>{nameOf(transfer)}</strong></p>
                  <p className="creator-muted">Ownership transfer · expires {formatCommunityDate(transfer.expiresAt)}</p>
                  <button type="button" className="people-button secondary" disabled={!active}
                    onClick={() => confirm('transfer-cancel', transfer)}>Cancel transfer</button>
                </li>
              ))}
            </ul>
          ) : <p className="creator-muted">No pending invitations or transfers.</p>}
        </div>
      ) : null}
      {looking ? (
        <InviteLookupDialog request={request} accountKey={accountKey} setDirty={setDirty} onClose={() => {
          setDirty(false);
          setLooking(false);
        }} onFound={(found) => confirm('invite', found)} />
      ) : null}
      {confirming ? (
        <ConfirmChangeDialog title={confirming.title} action={confirming.action} confirmLabel={confirming.confirmLabel}
          requireConsent={confirming.consent || false} payload={payload} onClose={() => setConfirming(null)}
          {...hookInputs}>
          <p>{confirming.text}</p>
        </ConfirmChangeDialog>
      ) : null}
    </section>
  );
}
