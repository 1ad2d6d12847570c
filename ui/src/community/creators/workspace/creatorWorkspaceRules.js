// What the creator workspace decides without drawing anything: when a reload may replace the
// draft it edits, which records accept changes, and the small texts its lists show. The rules its
// tools share with the curators' are in the community workspace (../../workspace/).
import { AVATAR_COLOURS } from '../../kit/avatars.js';
import { idsOf } from '../../kit/lists.js';
import { draftFromService, workspaceOpen } from '../../workspace/workspaceRules.js';

/**
 * What a loaded workspace does to the editor. The first load, a forced one and one over a clean
 * draft take the loaded record as the base and its draft; a newer revision under unsaved text
 * keeps the text and raises the conflict, which blocks saving over the newer revision.
 */
export function adoptLoadedWorkspace({ base, draft, dirty, forced, conflict }, loaded) {
  if (!base || forced || !dirty) return { base: loaded, draft: draftFromService(loaded?.draft), conflict: false };
  if (base.revision !== loaded?.revision) return { base, draft, conflict: true };
  return { base, draft, conflict };
}

/** The page form may change the draft. */
export function pageEditable({ locked, conflict, profile, creating, workspace }) {
  if (locked || conflict || profile?.status !== 'active') return false;
  return creating || (workspaceOpen(profile, workspace) && workspace.draftStatus !== 'submitted');
}

/** The project cards a preview shows: those featured or in any list, in the order of the project choices. */
export function previewProjects(projects, document) {
  const named = new Set([...idsOf(document?.featured), ...(document?.series || []).flatMap((list) => idsOf(list.projects))]);
  return (projects || []).filter((project) => named.has(project?.id));
}

/** What a project claim offers: a rejected, revoked or withdrawn claim is revised, a live one withdrawn. */
export function claimOffers(status) {
  return {
    revise: ['rejected', 'revoked', 'withdrawn'].includes(status),
    withdraw: ['approved', 'pending'].includes(status),
  };
}

/** What a workspace update offers, and the line explaining why it cannot go public yet. */
export function updateOffers(update, storefrontPublic) {
  const state = update?.state;
  return {
    edit: state !== 'hidden',
    publish: state === 'draft' || (state === 'published' && Boolean(update.hasPendingEdit)),
    unpublish: state === 'published',
    note: state === 'hidden' ? 'Hidden for moderation. Editing cannot restore publication.'
      : state === 'draft' && !storefrontPublic ? 'Publish the reviewed storefront before publishing updates.' : '',
  };
}

/**
 * The decisions a content report offers moderators: hiding or restoring the reported update or
 * storefront at the revision the report recorded, then resolving or dismissing the report itself.
 */
export function reportDecisions(report) {
  const moderation = report?.moderation || {};
  const own = { reportId: report?.id, revision: report?.revision };
  const content = report?.updateId
    ? {
      label: moderation.updateState === 'hidden' ? 'Restore update' : 'Hide update',
      action: 'moderate-update',
      data: { updateId: report.updateId, revision: moderation.updateRevision,
        decision: moderation.updateState === 'hidden' ? 'restore' : 'hide' },
    }
    : {
      label: moderation.moderationHold ? 'Lift storefront hold' : 'Hide storefront',
      action: 'moderate-space',
      data: { spaceId: report?.spaceId, revision: moderation.spaceRevision, decision: moderation.moderationHold ? 'restore' : 'hide' },
    };
  return [
    content,
    { label: 'Resolve report', action: 'resolve-report', data: { ...own, decision: 'resolve' } },
    { label: 'Dismiss report', action: 'resolve-report', data: { ...own, decision: 'dismiss' } },
  ];
}

/** The accent colours of the palette, with their labels. */
export const PALETTE = AVATAR_COLOURS.map((colour) => ({ colour, label: colour[0].toUpperCase() + colour.slice(1) }));
