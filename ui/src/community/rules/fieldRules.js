// The field rules every creator and curator change is checked with. Each returns the normalised
// value or throws a CommunityRequestError with the user's sentence. The web service applies the
// same rules, so both arrive at the same normalised change.
import { COMMUNITY_PROJECT_IDS } from '../../generated/community-catalogue.js';
import { refuse } from './communityRequestError.js';

export const MAX_REVISION = 1_000_000_000;
export const MAX_PUBLIC_LINK_CHARS = 1500;
export const MAX_LANGUAGE_TAG_CHARS = 35;

export const RESERVED_STOREFRONT_SLUGS = Object.freeze([
  'admin', 'staff', 'moderator', 'support', 'official', 'marrowvista', 'lanternoak', 'dorvo', 'new', 'settings',
  'account', 'following', 'dashboard', 'api', 'assets', 'media', 'review', 'team',
]);

// Control characters other than tab, line feed and carriage return.
const FORBIDDEN_CONTROLS = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f]/;
const RECORD_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const CONTENT_VERSION = /^[0-9a-f]{32}$/;
const SLUG = /^[a-z][a-z0-9-]{1,38}[a-z0-9]$/;
const LANGUAGE_TAG = /^[A-Za-z]{2,3}(?:-[A-Za-z0-9]{2,8}){0,4}$/;
const PRIVATE_SUFFIX = /\.(?:local|localhost|internal|test|invalid)$/;

const codePoints = (text) => [...text].length;

export function checkText(value, label, min, max) {
  if (typeof value !== 'string' || codePoints(value) > max || FORBIDDEN_CONTROLS.test(value)) {
    refuse(`${label} must be text up to ${max} characters.`);
  }
  const trimmed = value.trim();
  if (codePoints(trimmed) < min) refuse(`${label} needs at least ${min} characters.`);
  return trimmed;
}

export function checkLine(value, label, min, max) {
  const line = checkText(value, label, min, max);
  if (/[\r\n\t]/.test(line)) refuse(`Keep ${label.toLowerCase()} on one line.`);
  return line;
}

export function checkRecordId(value, what) {
  if (typeof value !== 'string' || !RECORD_ID.test(value)) refuse(`Choose a current ${what}.`);
  return value;
}

export function checkRevision(value) {
  if (!Number.isInteger(value) || value < 1 || value > MAX_REVISION) refuse('Refresh this creator record before changing it.');
  return value;
}

export function checkContentVersion(value, message) {
  if (typeof value !== 'string' || !CONTENT_VERSION.test(value)) refuse(message);
  return value;
}

export function checkCatalogueProject(value) {
  if (typeof value !== 'string' || !COMMUNITY_PROJECT_IDS.has(value)) refuse('Choose a catalogue project.');
  return value;
}

export function checkProjectList(value, max, noun) {
  if (!Array.isArray(value) || value.length > max) refuse(`Choose at most ${max} ${noun}.`);
  const projects = value.map(checkCatalogueProject);
  if (new Set(projects).size !== projects.length) refuse('A project can appear only once in each list.');
  return projects;
}

export function checkExplicitChoice(value, label) {
  if (value !== true && value !== false) refuse(`Choose ${label} explicitly.`);
  return value;
}

/** The value when it is one of `choices`, else the refusal `message`. */
export function checkChoice(value, choices, message) {
  if (!choices.includes(value)) refuse(message);
  return value;
}

/** `true`, the only answer that lets the change go ahead, else the refusal `message`. */
export function checkConsent(value, message) {
  if (value !== true) refuse(message);
  return true;
}

export function checkStorefrontSlug(value) {
  if (typeof value !== 'string') refuse('Choose a storefront URL.');
  const slug = value.trim().toLowerCase();
  if (!SLUG.test(slug) || RESERVED_STOREFRONT_SLUGS.includes(slug)) {
    refuse('Use a unique 3–40 character storefront URL with letters, numbers or hyphens, starting with a letter.');
  }
  return slug;
}

const PUBLIC_LINK_REFUSAL =
  'Use a public HTTPS evidence link without credentials, a custom port or a fragment. No passwords or private documents.';

// The parsed address decides, so spellings the URL parser rewrites ("0x7f.1" is 127.0.0.1, an
// explicit :443 is dropped) are judged by what they mean.
export function checkPublicLink(value) {
  if (typeof value !== 'string' || codePoints(value) > MAX_PUBLIC_LINK_CHARS || /[\s\u0000-\u001f]/.test(value)) {
    refuse(PUBLIC_LINK_REFUSAL);
  }
  let url;
  try {
    url = new URL(value);
  } catch {
    refuse(PUBLIC_LINK_REFUSAL);
  }
  const host = url.hostname;
  const publicHost = host.includes('.') && host !== 'localhost' && !/^[0-9.]+$/.test(host)
    && !host.startsWith('[') && !PRIVATE_SUFFIX.test(host);
  if (url.protocol !== 'https:' || url.username || url.password || url.port || value.includes('#') || !publicHost) {
    refuse(PUBLIC_LINK_REFUSAL);
  }
  return url.href;
}

export function checkCuratorLanguage(value) {
  if (typeof value !== 'string' || value.length > MAX_LANGUAGE_TAG_CHARS || !LANGUAGE_TAG.test(value)) {
    refuse('Choose a specific curator language.');
  }
  try {
    return Intl.getCanonicalLocales(value)[0];
  } catch {
    return refuse('Choose a valid curator language.');
  }
}
