// Failures of the community areas as the pages see them, and which of them certainly sent nothing.

/** The sentence a failed command or request leaves: an error's message, or the failure as text. */
export const messageOf = (failure) => (failure instanceof Error ? failure.message : String(failure));

const PARSE_LIMIT = 10000;
const CODE_LIMIT = 80;

function parsedRecord(value) {
  if (typeof value !== 'string' || value.length >= PARSE_LIMIT) return null;
  try {
    const parsed = JSON.parse(value);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

/**
 * An Error for a rejection of a community command: the core sends the friends, messages,
 * creators and curators areas' failures as JSON text with `message`, `status` and `code`, and
 * every other failure as a plain sentence.
 */
export function parseCommunityError(value) {
  const record = parsedRecord(value);
  let message;
  if (typeof record?.message === 'string') message = record.message;
  else if (typeof record?.error === 'string') message = record.error;
  else if (value instanceof Error) message = value.message;
  else message = String(value);
  const error = new Error(message);
  const { status, code } = record || {};
  if (Number.isInteger(status) && status >= 400 && status <= 599) error.status = status;
  if (typeof code === 'string' && code.length <= CODE_LIMIT) error.code = code;
  if (value instanceof Error && value.neverSent) error.neverSent = true;
  return error;
}

// The core refuses with these before it opens a connection.
const CORE_REFUSALS_BEFORE_SENDING = new Set([
  'Turn off offline mode in Settings to use community features.',
  'Library busy.',
  'The community request is too large or invalid.',
  'That search is too long.',
  'Community address unavailable.',
  'Could not open the community connection.',
]);
const UNKNOWN_ACTION = /^Unknown .+ action\.$/;

/** An Error the page's request function made itself: nothing left the page. */
export function neverSentError(message) {
  const error = new Error(message);
  error.neverSent = true;
  return error;
}

/**
 * True when the request certainly never reached the web service, so its failure is final: no
 * lookup of a saved result, no uncertain action, and the draft stays editable.
 */
export function wasNeverSent(error) {
  if (!error) return false;
  if (error.neverSent) return true;
  if (error.status !== undefined) return false;
  const message = error instanceof Error ? error.message : String(error);
  return CORE_REFUSALS_BEFORE_SENDING.has(message) || UNKNOWN_ACTION.test(message);
}

/** A failure whose outcome is unknown: nothing says the service refused it. */
export function outcomeUnknown(error) {
  if (wasNeverSent(error)) return false;
  return error?.status === undefined || error.status >= 500;
}
