// The creators area's change actions: the shared head of each change (request key, then the
// storefront and its revision where the action names them) and each action's own fields.
import { CommunityRequestError, refuse } from './communityRequestError.js';
import { validateStorefrontDocument } from './documentRules.js';
import {
  checkCatalogueProject, checkChoice, checkConsent, checkContentVersion, checkExplicitChoice, checkLine, checkPublicLink,
  checkRecordId, checkRevision, checkText,
} from './fieldRules.js';

export const MAX_BRANDING_IMAGE_CHARS = 1_500_000;
const BRANDING_IMAGE = /^data:image\/(?:png|jpeg|webp);base64,[A-Za-z0-9+/]+={0,2}$/;

const isGiven = (value) => value !== undefined && value !== null && value !== '';
const record = (payload, key, what) => ({ [key]: checkRecordId(payload[key], what) });
const revision = (payload) => ({ revision: checkRevision(payload.revision) });
const decision = (payload, choices, message) => ({ decision: checkChoice(payload.decision, choices, message) });
const note = (payload, label) => ({ note: checkText(payload.note, label, 20, 1500) });
const consent = (payload, key, message) => ({ [key]: checkConsent(payload[key], message) });
const teamCredit = (payload) => ({ shareCredit: checkExplicitChoice(payload.shareCredit, 'your public team credit') });
const REVIEW_DECISION = 'Choose a supported review decision.';

function spaceCreate(payload) {
  const kind = checkChoice(payload.kind, ['individual', 'team'], 'Choose an individual or team storefront.');
  const change = { kind };
  if (kind === 'team') {
    Object.assign(change, consent(payload, 'shareTeamIdentity',
      'Review sharing your contact name and handle privately with current and future members of this team.'));
  }
  const document = validateStorefrontDocument(payload.document);
  if (document.logoId || document.bannerId) refuse('Save the storefront draft before uploading its branding.');
  return { ...change, document };
}

function claimSubmit(payload) {
  const change = {
    projectId: checkCatalogueProject(payload.projectId),
    evidenceUrl: checkPublicLink(payload.evidenceUrl),
    evidence: checkText(payload.evidence, 'Project control evidence', 40, 4000),
  };
  return isGiven(payload.claimId) ? { ...change, ...record(payload, 'claimId', 'project claim'), ...revision(payload) } : change;
}

function inviteRespond(payload) {
  const change = { ...record(payload, 'invitationId', 'team invitation'), ...revision(payload),
    ...decision(payload, ['accept', 'decline'], 'Accept or decline this team invitation.') };
  if (change.decision !== 'accept') return change;
  return { ...change, ...consent(payload, 'shareIdentity', 'Review sharing your contact name and handle privately with this team.'),
    ...teamCredit(payload) };
}

function updateSave(payload) {
  const edit = isGiven(payload.updateId) ? { ...record(payload, 'updateId', 'creator update'), ...revision(payload) } : {};
  return {
    ...edit,
    title: checkLine(payload.title, 'Update title', 4, 140),
    body: checkText(payload.body, 'Creator update', 20, 8000),
    projectId: isGiven(payload.projectId) ? checkCatalogueProject(payload.projectId) : '',
    kind: checkChoice(payload.kind, ['announcement', 'release', 'update'], 'Choose an update type.'),
  };
}

function report(payload) {
  return {
    ...(isGiven(payload.updateId) ? record(payload, 'updateId', 'creator update') : {}),
    contentVersion: checkContentVersion(payload.contentVersion, 'Refresh and review the current public content before reporting it.'),
    reason: checkText(payload.reason, 'Report reason', 20, 1000),
  };
}

function review(key, choices) {
  return (payload) => ({ ...record(payload, key, 'review record'), ...revision(payload), ...decision(payload, choices, REVIEW_DECISION),
    ...note(payload, 'Review note') });
}

function mediaUpload(payload) {
  const slot = checkChoice(payload.slot, ['logo', 'banner'], 'Choose a logo or banner slot.');
  const { image } = payload;
  if (typeof image !== 'string' || image.length > MAX_BRANDING_IMAGE_CHARS || !BRANDING_IMAGE.test(image)) {
    refuse('Choose a static PNG, JPEG or WebP image up to 1 MB.');
  }
  const crop = (value) => {
    if (typeof value !== 'number' || !Number.isFinite(value) || value < 0 || value > 100) refuse('Choose a crop inside the image.');
    return value;
  };
  return { slot, image, cropX: crop(payload.cropX), cropY: crop(payload.cropY) };
}

const byUpdate = (payload) => ({ ...record(payload, 'updateId', 'creator update'), ...revision(payload) });
const none = () => ({});

// Per action: whether the head names the storefront and its revision, and the action's own fields.
const ACTIONS = {
  'space-create': [false, false, spaceCreate],
  'space-save': [true, true, (p) => ({ document: validateStorefrontDocument(p.document) })],
  'page-submit': [true, true, (p) => consent(p, 'sharePage', 'Review publishing this storefront and its selected branding after approval.')],
  'page-withdraw': [true, true, none],
  'space-unpublish': [true, true, none],
  'space-republish': [true, true, none],
  'space-restore': [true, true, none],
  'space-archive': [true, true, none],
  'member-leave': [true, true, none],
  follow: [true, false, none],
  unfollow: [true, false, none],
  'claim-submit': [true, false, claimSubmit],
  'claim-withdraw': [false, false, (p) => ({ ...record(p, 'claimId', 'project claim'), ...revision(p) })],
  invite: [true, true, (p) => ({ ...record(p, 'recipientId', 'team member'),
    ...consent(p, 'shareIdentity', 'Review sharing your contact name and handle privately with this invited member.') })],
  'invite-respond': [false, false, inviteRespond],
  'invite-revoke': [false, false, (p) => ({ ...record(p, 'invitationId', 'team invitation'), ...revision(p) })],
  'member-remove': [true, true, (p) => record(p, 'memberId', 'team member')],
  credit: [true, true, teamCredit],
  'transfer-create': [true, true, (p) => ({ ...record(p, 'recipientId', 'new owner'),
    ...consent(p, 'confirmTransfer', 'Review the ownership transfer and its effect on public project verification.') })],
  'transfer-respond': [false, false, (p) => ({ ...record(p, 'transferId', 'ownership transfer'), ...revision(p),
    ...decision(p, ['accept', 'decline'], 'Accept or decline this ownership transfer.') })],
  'transfer-cancel': [false, false, (p) => ({ ...record(p, 'transferId', 'ownership transfer'), ...revision(p) })],
  'update-save': [true, false, updateSave],
  'update-publish': [false, false, (p) => ({ ...byUpdate(p),
    ...consent(p, 'shareUpdate', 'Review publishing this update on the storefront and in follower feeds.') })],
  'update-delete': [false, false, byUpdate],
  'update-unpublish': [false, false, byUpdate],
  'ack-update': [false, false, (p) => record(p, 'updateId', 'creator update')],
  'moderate-update': [false, false, (p) => ({ ...byUpdate(p), ...decision(p, ['hide', 'restore'], 'Hide or restore this update.'),
    ...note(p, 'Moderation note') })],
  report: [true, false, report],
  'review-page': [false, false, review('pageId', ['approve', 'reject'])],
  'review-claim': [false, false, review('claimId', ['approve', 'reject', 'revoke'])],
  'resolve-report': [false, false, review('reportId', ['resolve', 'dismiss'])],
  'moderate-space': [true, true, (p) => ({ ...decision(p, ['hide', 'restore'], 'Hide or restore this storefront.'),
    ...note(p, 'Moderation note') })],
  'media-upload': [true, false, mediaUpload],
  'media-remove': [true, false, (p) => record(p, 'assetId', 'branding image')],
};

export const CREATOR_CHANGE_ACTIONS = Object.freeze(Object.keys(ACTIONS));

/** The normalised change of a creators action: the checked fields only, `requestKey` first. */
export function validateCreatorChange(action, payload) {
  if (!Object.hasOwn(ACTIONS, action)) throw new CommunityRequestError('Creator action not found.', 404);
  const fields = payload ?? {};
  const [names, revised, own] = ACTIONS[action];
  return {
    ...record(fields, 'requestKey', 'request identifier'),
    ...(names ? record(fields, 'spaceId', 'storefront') : {}),
    ...(revised ? revision(fields) : {}),
    ...own(fields),
  };
}
