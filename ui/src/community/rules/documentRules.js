// The storefront, curator page and recommendation drafts: checked in a fixed order, the first
// failing check refusing, and returned holding only the checked fields.
import { AVATAR_COLOURS } from '../kit/avatars.js';
import { refuse } from './communityRequestError.js';
import {
  checkChoice, checkCuratorLanguage, checkLine, checkProjectList, checkPublicLink, checkRecordId, checkStorefrontSlug,
  checkText,
} from './fieldRules.js';

export const MAX_PROJECT_LISTS = 8;
export const MAX_LIST_PROJECTS = 24;
export const MAX_FEATURED_PROJECTS = 12;

export const VERDICT_LABELS = Object.freeze({
  recommended: 'Recommended', 'not-recommended': 'Not recommended', informational: 'Informational',
});
export const DISCLOSURE_LABELS = Object.freeze({
  none: 'No affiliation or provided copy',
  contributor: 'Contributes to this project',
  'review-copy': 'Received a review copy',
  sponsored: 'Sponsored recommendation',
});
export const CURATOR_LANGUAGES = Object.freeze([
  ['en', 'English'], ['fr', 'French'], ['de', 'German'], ['es', 'Spanish'], ['it', 'Italian'], ['pt', 'Portuguese'],
  ['ja', 'Japanese'], ['ko', 'Korean'], ['zh', 'Chinese'], ['pl', 'Polish'], ['ru', 'Russian'], ['uk', 'Ukrainian'],
  ['nl', 'Dutch'], ['sv', 'Swedish'], ['tr', 'Turkish'], ['ar', 'Arabic'],
].map(([tag, label]) => Object.freeze({ tag, label })));
const TESTING = ['not-tested', 'tested'];

export function emptyStorefrontDocument() {
  return { slug: '', title: '', tagline: '', about: '', color: 'mint', logoId: '', bannerId: '', featured: [], series: [] };
}

export function emptyCuratorDocument() {
  return { ...emptyStorefrontDocument(), language: 'en' };
}

export function emptyRecommendation() {
  return { verdict: '', body: '', fullReviewUrl: '', language: 'en', disclosure: '', testing: '', testedVersion: '' };
}

const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const orEmpty = (value) => (value === undefined ? '' : value);

function checkProjectListRecord(list) {
  if (!isObject(list)) refuse('Review each project list.');
  return {
    id: checkRecordId(list.id, 'project list'),
    title: checkLine(list.title, 'List title', 2, 60),
    description: checkText(orEmpty(list.description), 'List description', 0, 240),
    projects: checkProjectList(list.projects, MAX_LIST_PROJECTS, 'projects per list'),
  };
}

function checkBrandingId(value, what) {
  return value === '' || value === undefined ? '' : checkRecordId(value, what);
}

export function validateStorefrontDocument(document) {
  if (!isObject(document)) refuse('Review the storefront draft.');
  const color = checkChoice(document.color, AVATAR_COLOURS, 'Choose a storefront colour.');
  if (!Array.isArray(document.series) || document.series.length > MAX_PROJECT_LISTS) refuse('Create at most eight project lists.');
  const series = document.series.map(checkProjectListRecord);
  if (new Set(series.map((list) => list.id)).size !== series.length) refuse('Give each project list a unique identifier.');
  return {
    slug: checkStorefrontSlug(document.slug),
    title: checkLine(document.title, 'Storefront name', 2, 80),
    tagline: checkLine(orEmpty(document.tagline), 'Tagline', 0, 160),
    about: checkText(orEmpty(document.about), 'About', 0, 6000),
    color,
    logoId: checkBrandingId(document.logoId, 'logo'),
    bannerId: checkBrandingId(document.bannerId, 'banner'),
    featured: checkProjectList(document.featured, MAX_FEATURED_PROJECTS, 'featured projects'),
    series,
  };
}

export function validateCuratorDocument(document) {
  const storefront = validateStorefrontDocument(document);
  return { ...storefront, language: checkCuratorLanguage(document.language) };
}

export function validateRecommendation(draft) {
  if (!isObject(draft)) refuse('Review the recommendation draft.');
  const verdict = checkChoice(draft.verdict, Object.keys(VERDICT_LABELS), 'Choose Recommended, Not recommended or Informational.');
  const disclosure = checkChoice(draft.disclosure, Object.keys(DISCLOSURE_LABELS), 'Choose the recommendation disclosure explicitly.');
  const testing = checkChoice(draft.testing, TESTING, 'State whether you tested this project.');
  const testedVersion = checkLine(orEmpty(draft.testedVersion), 'Reported test version', testing === 'tested' ? 1 : 0, 120);
  if (testing === 'not-tested' && testedVersion) refuse('A reported test version requires the Tested choice.');
  const body = checkText(draft.body, 'Recommendation', 20, 1000);
  const fullReviewUrl = draft.fullReviewUrl === '' || draft.fullReviewUrl === undefined ? '' : checkPublicLink(draft.fullReviewUrl);
  return { verdict, body, fullReviewUrl, language: checkCuratorLanguage(draft.language), disclosure, testing, testedVersion };
}
