// What the creator workspace decides without drawing anything: the draft it edits, when a
// reload may replace that draft, which records accept changes, and the small texts its lists show.
import { AVATAR_COLOURS, avatarColour } from '../../kit/avatars.js';
import { emptyStorefrontDocument } from '../../rules/documentRules.js';

const text = (value) => (typeof value === 'string' ? value : '');
const ids = (value) => (Array.isArray(value) ? value.filter((id) => typeof id === 'string') : []);

/** A copy of `list` with the item at `index` swapped with the one `step` away; unchanged outside the list. */
export function moveItem(list, index, step) {
  const copy = [...list];
  const other = index + step;
  if (index < 0 || index >= copy.length || other < 0 || other >= copy.length) return copy;
  [copy[index], copy[other]] = [copy[other], copy[index]];
  return copy;
}

/**
 * The storefront draft the editor holds, from whatever the service sent: texts stay texts, the
 * colour is one of ours, and project lists keep only their four fields.
 */
export function draftFromService(value) {
  const source = value && typeof value === 'object' && !Array.isArray(value) ? value : {};
  const series = Array.isArray(source.series) ? source.series.filter((list) => list && typeof list === 'object') : [];
  return {
    ...emptyStorefrontDocument(),
    slug: text(source.slug),
    title: text(source.title),
    tagline: text(source.tagline),
    about: text(source.about),
    color: avatarColour(source.color),
    logoId: text(source.logoId),
    bannerId: text(source.bannerId),
    featured: ids(source.featured),
    series: series.map((list) => ({ id: text(list.id), title: text(list.title), description: text(list.description), projects: ids(list.projects) })),
  };
}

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

/** The workspace takes new edits, uploads and records: an active profile on an active, unheld workspace with an active owner. */
export function workspaceOpen(profile, workspace) {
  return profile?.status === 'active' && workspace?.state === 'active' && !workspace.moderationHold && Boolean(workspace.ownerActive);
}

/** The page form may change the draft. */
export function pageEditable({ locked, conflict, profile, creating, workspace }) {
  if (locked || conflict || profile?.status !== 'active') return false;
  return creating || (workspaceOpen(profile, workspace) && workspace.draftStatus !== 'submitted');
}

/** The project cards a preview shows: those featured or in any list, in the order of the project choices. */
export function previewProjects(projects, document) {
  const named = new Set([...ids(document?.featured), ...(document?.series || []).flatMap((list) => ids(list.projects))]);
  return (projects || []).filter((project) => named.has(project?.id));
}

export const BRANDING_SLOTS = { logo: 'logoId', banner: 'bannerId' };

/** A copy of the saved draft with the slot's picture set to `assetId` ('' detaches it). */
export function withBranding(savedDraft, slot, assetId) {
  return { ...draftFromService(savedDraft), [BRANDING_SLOTS[slot]]: assetId };
}

/** "width × height · size KB", the size rounded up to whole KB, and where the picture is used. */
export function brandingAssetLine(asset, savedDraft) {
  const bytes = Number.isFinite(asset?.bytes) && asset.bytes > 0 ? asset.bytes : 0;
  const size = `${Number(asset?.width) || 0} × ${Number(asset?.height) || 0} · ${Math.ceil(bytes / 1024).toLocaleString('en-GB')} KB`;
  const slotKey = BRANDING_SLOTS[asset?.slot];
  if (slotKey && asset.id && savedDraft?.[slotKey] === asset.id) return `${size} · On saved draft`;
  return asset?.inUse ? `${size} · In use` : size;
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

/** The class of a status badge: the state when it is a plain word, else one that styles as "other". */
export const statusClass = (state) => `creator-status state-${typeof state === 'string' && /^[a-z-]{1,24}$/.test(state) ? state : 'other'}`;
