// The curators area's change actions, checked step by step: the action, the payload, the request
// key, the workspace and its revision, the record's revision, then the action's own fields.
import { CommunityRequestError, refuse } from './communityRequestError.js';
import { validateCuratorDocument, validateRecommendation } from './documentRules.js';
import {
  MAX_REVISION, checkCatalogueProject, checkChoice, checkConsent, checkContentVersion, checkRecordId, checkRevision,
  checkText,
} from './fieldRules.js';

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const isGiven = (value) => value !== undefined && value !== null && value !== '';

// Actions that act on a record of their own rather than on the curator workspace.
const WITHOUT_SPACE = new Set(['review-page', 'review-recommendation', 'resolve-report', 'recommendation-submit',
  'recommendation-withdraw', 'moderate-recommendation', 'ack']);
const WITH_SPACE_REVISION = new Set(['enable', 'page-save', 'page-submit', 'page-withdraw', 'page-unpublish', 'page-archive',
  'page-restore', 'moderate-page']);
const WITH_REVISION = new Set(['page-save', 'page-submit', 'page-withdraw', 'page-unpublish', 'page-archive', 'page-restore',
  'review-page', 'review-recommendation', 'moderate-page', 'moderate-recommendation', 'resolve-report',
  'recommendation-submit', 'recommendation-withdraw']);

const PUBLICATION_CONSENT = 'Explicitly consent to publication of this selected revision.';
const recommendation = (p) => ({ recommendationId: checkRecordId(p.recommendationId, 'recommendation') });
const publication = (p) => ({ publicationConsent: checkConsent(p.publicationConsent, PUBLICATION_CONSENT) });
const reviewed = (key, choices) => (p) => ({
  [key]: checkRecordId(p[key], 'review record'),
  decision: checkChoice(p.decision, choices, 'Choose a supported review decision.'),
  note: checkText(p.note, 'Review note', 20, 1500),
});
const moderated = (p) => ({
  decision: checkChoice(p.decision, ['hide', 'restore'], 'Hide or restore this selected public content.'),
  note: checkText(p.note, 'Moderation note', 20, 1500),
});
const none = () => ({});

function credit(p) {
  const shareCredit = p.shareCredit;
  if (shareCredit !== true && shareCredit !== false) refuse('Choose curator page credit explicitly.');
  // The one revision that may be 0: a credit choice the curator has never made.
  if (!Number.isInteger(p.revision) || p.revision < 0 || p.revision > MAX_REVISION) {
    refuse('Refresh your curator credit before changing it.');
  }
  return { shareCredit, revision: p.revision };
}

function recommendationSave(p) {
  const edit = isGiven(p.recommendationId) ? { ...recommendation(p), revision: checkRevision(p.revision) } : {};
  return { ...edit, projectId: checkCatalogueProject(p.projectId), document: validateRecommendation(p.document) };
}

function report(p) {
  return {
    ...(isGiven(p.recommendationId) ? recommendation(p) : {}),
    contentVersion: checkContentVersion(p.contentVersion, 'Refresh and review the selected public content.'),
    reason: checkText(p.reason, 'Report reason', 20, 1000),
  };
}

const ACTIONS = {
  credit,
  enable: (p) => ({ document: validateCuratorDocument(p.document) }),
  'page-save': (p) => ({ document: validateCuratorDocument(p.document) }),
  'page-submit': publication,
  'page-withdraw': none,
  'page-unpublish': none,
  'page-archive': none,
  'page-restore': none,
  'moderate-page': moderated,
  'review-page': reviewed('reviewId', ['approve', 'reject']),
  'review-recommendation': reviewed('reviewId', ['approve', 'reject']),
  'moderate-recommendation': (p) => ({ ...recommendation(p), ...moderated(p) }),
  'resolve-report': reviewed('reportId', ['resolve', 'dismiss']),
  'recommendation-save': recommendationSave,
  'recommendation-submit': (p) => ({ ...recommendation(p), ...publication(p) }),
  'recommendation-withdraw': recommendation,
  ack: (p) => ({ eventId: checkRecordId(p.eventId, 'published recommendation') }),
  report,
  follow: none,
  unfollow: none,
};

export const CURATOR_CHANGE_ACTIONS = Object.freeze(Object.keys(ACTIONS));

/** The normalised change of a curators action: the checked fields only, `requestKey` first. */
export function validateCuratorChange(action, payload) {
  if (!Object.hasOwn(ACTIONS, action)) throw new CommunityRequestError('Curator action not found.', 404);
  if (!isObject(payload)) refuse('Review the curator request.');
  return {
    requestKey: checkRecordId(payload.requestKey, 'request identifier'),
    ...(WITHOUT_SPACE.has(action) ? {} : { spaceId: checkRecordId(payload.spaceId, 'curator workspace') }),
    ...(WITH_SPACE_REVISION.has(action) ? { spaceRevision: checkRevision(payload.spaceRevision) } : {}),
    ...(WITH_REVISION.has(action) ? { revision: checkRevision(payload.revision) } : {}),
    ...ACTIONS[action](payload),
  };
}
