// What the workspace tools of both communities decide without drawing anything: the storefront
// draft a workspace holds, when a workspace takes changes, the status badges, the branding
// pictures and the order of a list.
import { avatarColour } from '../kit/avatars.js';
import { idsOf, recordsOf } from '../kit/lists.js';
import { emptyStorefrontDocument } from '../rules/documentRules.js';

const text = (value) => (typeof value === 'string' ? value : '');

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
  return {
    ...emptyStorefrontDocument(),
    slug: text(source.slug),
    title: text(source.title),
    tagline: text(source.tagline),
    about: text(source.about),
    color: avatarColour(source.color),
    logoId: text(source.logoId),
    bannerId: text(source.bannerId),
    featured: idsOf(source.featured),
    series: recordsOf(source.series).map((list) => ({
      id: text(list.id), title: text(list.title), description: text(list.description), projects: idsOf(list.projects),
    })),
  };
}

/** The workspace takes new edits, uploads and records: an active profile on an active, unheld workspace with an active owner. */
export function workspaceOpen(profile, workspace) {
  return profile?.status === 'active' && workspace?.state === 'active' && !workspace.moderationHold && Boolean(workspace.ownerActive);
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

/** The class of a status badge: the state when it is a plain word, else one that styles as "other". */
export const statusClass = (state) => `creator-status state-${typeof state === 'string' && /^[a-z-]{1,24}$/.test(state) ? state : 'other'}`;
