// The creator workspace's actions of the fake creators area, on the storefronts of
// fake-creators.mjs: the private draft with its revision, submission and publication, project
// claims, managed updates, branding assets, the team with invitations and transfers, and the
// moderators' queue. Every change goes through the area's receipts.
//
//   const creators = addCreators(service);
//   const workspace = addCreatorWorkspace(creators, { projects: ['openmw', 'shipwright'] });
//   const id = creators.addSpace({ title: 'North Team', slug: 'north-team', members: [{ handle: 'ann-lee' }] });
//   workspace.saveElsewhere(id, { title: 'Newer' });   // another editor's save
//   workspace.addClaim(id, { projectId: 'openmw', status: 'rejected' });
import { randomUUID } from 'node:crypto';
import { AVATAR_WEBP } from './fake-community.mjs';
import { serviceProject } from './fake-creators.mjs';

const STALE = 'This workspace changed. Refresh it before saving.';

export function addCreatorWorkspace(creators, { projects: choices = ['openmw', 'shipwright', 'zelda64'] } = {}) {
  const { ctx } = creators;
  const { json, refusal, state, spaceOf, isPublic, memberOf, profileOf, page, stamp } = ctx;
  const ws = { claims: [], assets: [], clock: Date.parse('2026-12-01T09:00:00Z') };
  const when = () => new Date((ws.clock += 3600000)).toISOString();
  const expires = '2026-12-30T09:00:00Z';

  // Workspace fields the public storefront does not carry, added the first time a space is managed.
  const workOf = (space) => {
    space.work ??= {
      draft: structuredClone(space.document), draftNumber: 1, publicNumber: isPublic(space) ? 1 : null, archived: false,
      reviewNote: null, ownerActive: true, createdAt: when(),
    };
    for (const member of space.members) member.id ??= randomUUID();
    return space.work;
  };
  const held = (space) => space.state === 'hidden';
  const workspaceView = (space, member) => {
    const work = workOf(space);
    return {
      id: space.id, kind: space.kind, role: member.role, draft: work.draft, revision: space.revision, draftNumber: work.draftNumber,
      draftStatus: space.draftStatus === 'submitted' ? 'submitted' : 'draft', isPublic: isPublic(space), publicNumber: work.publicNumber,
      state: work.archived ? 'archived' : 'active', moderationHold: held(space), ownerActive: work.ownerActive,
      isOwner: member.role === 'owner', reviewNote: work.reviewNote, shareCredit: member.credit !== false,
    };
  };
  // A member's space, or the refusal a non-member gets.
  const managed = (account, spaceId) => {
    const space = spaceOf(spaceId);
    const member = space && memberOf(space, account);
    return member ? [space, member, null] : [null, null, refusal(404, 'This workspace is unavailable.', 'not_found')];
  };
  const revised = (space, revision) => (space.revision === revision ? null : refusal(409, STALE, 'stale_revision'));
  const bump = (space) => {
    space.revision += 1;
    return json(200, { revision: space.revision });
  };
  const contactOf = (handle) => {
    const p = profileOf(handle);
    return { displayName: p?.displayName ?? handle, handle: p?.isPublic ? p.handle : null, isPublic: Boolean(p?.isPublic) };
  };
  const updateOf = (id) => state.updates.find((u) => u.id === id) || null;
  const moderator = (account) => Boolean(ctx.granted(account) && account.admin);

  // ---- reads
  const manageView = ({ account, query }) => {
    const [space, member, fail] = managed(account, query.id);
    return fail || json(200, { accountKey: account.key, workspace: workspaceView(space, member) });
  };
  const manageUpdates = ({ account, query }) => {
    const [space, , fail] = managed(account, query.spaceId);
    if (fail) return fail;
    const items = state.updates.filter((u) => u.spaceId === space.id && !u.deleted).map((u) => ({
      id: u.id, state: u.hidden ? 'hidden' : u.published ? 'published' : 'draft', publishedAt: u.firstPublishedAt ?? (u.published ? u.publishedAt : null),
      hasPendingEdit: Boolean(u.pendingEdit), revision: u.revision,
      draft: u.pendingEdit ?? { title: u.title, body: u.body, kind: u.kind, projectId: u.projectId ?? '' },
    }));
    return json(200, { accountKey: account.key, ...page(items, query.after) });
  };
  // The public reads of `space` and `updates` stay the area's own; only the managed views are added.
  creators.defineRead('space', (req, _ctx, publicRead) => (req.query.view === 'manage' ? manageView(req) : publicRead()));
  creators.defineRead('updates', (req, _ctx, publicRead) => (req.query.view === 'manage' ? manageUpdates(req) : publicRead()));

  const reads = {
    projects: ({ account }) => json(200, { accountKey: account?.key ?? null, items: choices.map((id) => serviceProject(id)) }),
    claims: ({ account, query }) => {
      const [space, , fail] = managed(account, query.spaceId);
      return fail || json(200, { accountKey: account.key, ...page(ws.claims.filter((c) => c.spaceId === space.id), query.after) });
    },
    'media-list': ({ account, query }) => {
      const [space, , fail] = managed(account, query.spaceId);
      if (fail) return fail;
      const draft = workOf(space).draft;
      const items = ws.assets.filter((a) => a.spaceId === space.id).map((a) => {
        const inUse = [draft.logoId, draft.bannerId, space.document.logoId, space.document.bannerId].includes(a.id);
        return { ...a, inUse, canRemove: !inUse };
      });
      return json(200, { accountKey: account.key, items, nextCursor: null });
    },
    members: ({ account, query }) => {
      const [space, , fail] = managed(account, query.spaceId);
      if (fail) return fail;
      workOf(space);
      return json(200, { accountKey: account.key, items: space.members.map((m) => ({
        id: m.id, contact: contactOf(m.handle), role: m.role, isSelf: m.handle === account.handle, shareCredit: m.credit !== false,
      })) });
    },
    'team-pending': ({ account, query }) => {
      const [space, member, fail] = managed(account, query.spaceId);
      if (fail) return fail;
      if (member.role !== 'owner') return refusal(403, 'Only the owner sees pending team requests.', 'forbidden');
      const pending = (list) => list.filter((r) => r.spaceId === space.id && r.status === 'pending')
        .map((r) => ({ id: r.id, revision: r.revision, expiresAt: r.expiresAt, contact: { ...contactOf(r.recipient), nameWhenInvited: true } }));
      return json(200, { accountKey: account.key, invitations: pending(state.invitations), transfers: pending(state.transfers) });
    },
    lookup: ({ account, query }) => {
      const p = profileOf(query.handle);
      if (!p) return refusal(404, 'No member uses that handle.', 'not_found');
      return json(200, { accountKey: account?.key ?? null, recipientId: p.recipientId ??= randomUUID(), contact: { displayName: p.displayName, handle: p.handle } });
    },
    invitations: ({ account, query }) => json(200, { accountKey: account?.key ?? null, ...page(addressed(state.invitations, account), query.after) }),
    transfers: ({ account, query }) => json(200, { accountKey: account?.key ?? null, ...page(addressed(state.transfers, account), query.after) }),
    moderation: ({ account, query }) => {
      if (!moderator(account)) return json(200, { accountKey: account?.key ?? null, isModerator: false, items: [], nextCursor: null });
      return json(200, { accountKey: account.key, isModerator: true, ...page(queue(query.kind), query.after) });
    },
  };
  function addressed(list, account) {
    return list.filter((r) => r.recipient === account?.handle && r.status === 'pending').map((r) => {
      const inviter = r.inviter && profileOf(r.inviter);
      return { id: r.id, revision: r.revision, spaceName: spaceOf(r.spaceId)?.document.title ?? '', expiresAt: r.expiresAt,
        inviter: inviter ? { displayName: inviter.displayName, handle: inviter.handle } : null };
    });
  }
  function queue(kind) {
    if (kind === 'claims') {
      return ws.claims.filter((c) => c.status === 'pending').map((c) => ({ id: c.id, revision: c.revision, createdAt: c.createdAt,
        spaceName: spaceOf(c.spaceId)?.document.title ?? '', projectId: c.projectId, evidenceUrl: c.evidenceUrl, evidence: c.evidence }));
    }
    if (kind === 'reports') {
      return state.reports.filter((r) => r.status === 'open').map((r) => {
        const space = spaceOf(r.spaceId);
        const update = r.updateId ? updateOf(r.updateId) : null;
        return {
          id: r.id, revision: r.revision, createdAt: r.createdAt ?? when(), spaceId: r.spaceId, updateId: r.updateId, reason: r.reason,
          snapshot: update ? { title: update.title, body: update.body } : { document: space.document },
          moderation: { spaceState: held(space) ? 'hidden' : space.state, spaceRevision: space.revision, moderationHold: held(space),
            updateState: update ? (update.hidden ? 'hidden' : 'published') : null, updateRevision: update?.revision ?? null },
        };
      });
    }
    return state.spaces.filter((s) => s.draftStatus === 'submitted').map((s) => ({
      id: s.id, revision: s.revision, createdAt: workOf(s).createdAt, document: s.work.draft, kind: s.kind,
      state: isPublic(s) ? 'public' : s.state, ownerActive: s.work.ownerActive, moderationHold: held(s),
    }));
  }

  // ---- changes: each gets the normalised change as `change`
  const inSpace = (work) => ({ account, change }) => {
    const [space, member, fail] = managed(account, change.spaceId);
    if (fail) return fail;
    if (change.revision !== undefined) {
      const stale = revised(space, change.revision);
      if (stale) return stale;
    }
    return work({ space, member, change, account, work: workOf(space) });
  };
  const changes = {
    'space-create': ({ account, change }) => {
      const id = creators.addSpace({ kind: change.kind, state: 'draft', members: [{ handle: account.handle }], ...change.document });
      return json(200, { spaceId: id });
    },
    'space-save': inSpace(({ space, work, change }) => {
      work.draft = change.document;
      work.draftNumber += 1;
      return bump(space);
    }),
    'page-submit': inSpace(({ space }) => {
      space.draftStatus = 'submitted';
      return bump(space);
    }),
    'page-withdraw': inSpace(({ space }) => {
      space.draftStatus = 'none';
      return bump(space);
    }),
    'member-leave': inSpace(({ space, member }) => {
      space.members = space.members.filter((m) => m !== member);
      return bump(space);
    }),
    credit: inSpace(({ space, member, change }) => {
      member.credit = change.shareCredit;
      return bump(space);
    }),
    'claim-submit': inSpace(({ space, change }) => {
      const existing = change.claimId && ws.claims.find((c) => c.id === change.claimId);
      if (existing && existing.revision !== change.revision) return refusal(409, STALE, 'stale_revision');
      const claim = existing || { id: randomUUID(), spaceId: space.id, revision: 0, createdAt: when() };
      Object.assign(claim, { projectId: change.projectId, evidenceUrl: change.evidenceUrl, evidence: change.evidence, status: 'pending',
        reviewNote: null, revision: claim.revision + 1 });
      if (!existing) ws.claims.push(claim);
      return json(200, { claimId: claim.id });
    }),
    'claim-withdraw': ({ change }) => {
      const claim = ws.claims.find((c) => c.id === change.claimId);
      if (!claim || claim.revision !== change.revision) return refusal(409, STALE, 'stale_revision');
      Object.assign(claim, { status: 'withdrawn', revision: claim.revision + 1 });
      return json(200, { claimId: claim.id });
    },
    'update-save': inSpace(({ space, change }) => {
      const fields = { title: change.title, body: change.body, kind: change.kind, projectId: change.projectId };
      const existing = change.updateId && updateOf(change.updateId);
      if (existing && existing.revision !== change.revision) return refusal(409, STALE, 'stale_revision');
      if (existing?.published) existing.pendingEdit = fields;
      else if (existing) Object.assign(existing, fields);
      const update = existing || { id: randomUUID(), spaceId: space.id, ...fields, published: false, revision: 0, readers: new Set() };
      update.revision += 1;
      if (!existing) state.updates.push(update);
      return json(200, { updateId: update.id });
    }),
    'media-upload': inSpace(({ space, change }) => {
      const asset = { id: randomUUID(), spaceId: space.id, slot: change.slot, state: 'ready', width: change.slot === 'logo' ? 256 : 1200,
        height: change.slot === 'logo' ? 256 : 300, bytes: 5000 };
      ws.assets.push(asset);
      state.media.set(asset.id, AVATAR_WEBP);
      return json(200, { assetId: asset.id });
    }),
    'media-remove': inSpace(({ change }) => {
      ws.assets = ws.assets.filter((a) => a.id !== change.assetId);
      return json(200, { removed: true });
    }),
    'invite-respond': ({ account, change }) => {
      const invitation = state.invitations.find((i) => i.id === change.invitationId && i.recipient === account.handle);
      if (!invitation || invitation.revision !== change.revision) return refusal(409, 'This invitation changed. Refresh it.', 'stale_revision');
      invitation.status = change.decision === 'accept' ? 'accepted' : 'declined';
      if (change.decision === 'accept') spaceOf(invitation.spaceId).members.push({ handle: account.handle, role: 'editor', credit: change.shareCredit });
      return json(200, { status: invitation.status });
    },
    'moderate-space': ({ account, change }) => {
      if (!moderator(account)) return refusal(403, 'Only moderators review creators.', 'forbidden');
      const space = spaceOf(change.spaceId);
      if (!space || space.revision !== change.revision) return refusal(409, STALE, 'stale_revision');
      space.state = change.decision === 'restore' ? 'public' : 'hidden';
      return bump(space);
    },
    'resolve-report': ({ account, change }) => {
      if (!moderator(account)) return refusal(403, 'Only moderators review creators.', 'forbidden');
      const report = state.reports.find((r) => r.id === change.reportId);
      if (!report || report.revision !== change.revision) return refusal(409, 'This report changed. Refresh the queue.', 'stale_revision');
      report.status = change.decision === 'resolve' ? 'resolved' : 'dismissed';
      return json(200, { status: report.status });
    },
  };

  for (const [action, handler] of Object.entries(reads)) creators.defineRead(action, handler);
  for (const [action, handler] of Object.entries(changes)) creators.defineChange(action, handler);

  return {
    claims: ws.claims,
    assets: ws.assets,
    /** Another editor's save: the draft changes and the revision moves on. */
    saveElsewhere(spaceId, changes) {
      const space = spaceOf(spaceId);
      Object.assign(workOf(space).draft, changes);
      space.revision += 1;
    },
    workOf: (spaceId) => workOf(spaceOf(spaceId)),
    addClaim(spaceId, { projectId, status = 'pending', evidenceUrl = 'https://github.com/north/port', reviewNote = null,
      evidence = 'I maintain the port and publish every release from this repository.' }) {
      const claim = { id: randomUUID(), spaceId, projectId, status, evidenceUrl, evidence, reviewNote, revision: 1, createdAt: when() };
      ws.claims.push(claim);
      return claim.id;
    },
    addAsset(spaceId, { slot = 'logo', state: assetState = 'ready', bytes = 1025 } = {}) {
      const asset = { id: randomUUID(), spaceId, slot, state: assetState, width: slot === 'logo' ? 256 : 1200, height: slot === 'logo' ? 256 : 300, bytes };
      ws.assets.push(asset);
      state.media.set(asset.id, AVATAR_WEBP);
      return asset.id;
    },
    /** A pending invitation (or ownership transfer) of `spaceId` for the member `recipient`. */
    invite(spaceId, recipient, { inviter = null, transfer = false } = {}) {
      const request = { id: randomUUID(), spaceId, recipient, inviter, status: 'pending', revision: 1, expiresAt: expires };
      (transfer ? state.transfers : state.invitations).push(request);
      return request.id;
    },
    /** An open report of a storefront or one of its updates. */
    report(spaceId, { updateId = null, reason = 'This storefront copies another team’s artwork without credit.' } = {}) {
      const report = { id: randomUUID(), by: 'account-b', spaceId, updateId, reason, status: 'open', revision: 1, createdAt: stamp() };
      state.reports.push(report);
      return report.id;
    },
  };
}
