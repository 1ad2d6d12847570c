// The one module that talks to the launcher core. Two hosts carry the same commands: the
// desktop window (a script message handler that answers with JSON text) and the loopback
// server (POST /ipc/<command> with the run's token). Failures reject with the core's own text.

const TOKEN_KEY = 'dorvo.loopback-token.v1';

function readLoopbackToken() {
  if (typeof window === 'undefined') return '';
  let token = '';
  try {
    token = new URLSearchParams(window.location.search).get('token') || '';
  } catch {
    token = '';
  }
  try {
    if (token) window.sessionStorage.setItem(TOKEN_KEY, token);
    else token = window.sessionStorage.getItem(TOKEN_KEY) || '';
  } catch {
    // Session storage refused: the token from the address still works for this page view.
  }
  return token;
}

function desktopHandler() {
  if (typeof window === 'undefined' || window.__DORVO_NATIVE__ !== true) return null;
  return window.webkit?.messageHandlers?.dorvo || null;
}

const desktop = desktopHandler();
const loopbackToken = desktop ? '' : readLoopbackToken();

/** True when the page runs inside a launcher host; decided once when the module loads. */
export const native = Boolean(desktop || loopbackToken);

/** True only for the desktop window, which can ask the page before it closes. */
export const desktopHost = Boolean(desktop);

// The polled commands: the last reply to each is kept with its text, so a reply whose text is
// the same comes back as that same value, not parsed again. The page polls `snapshot` every
// 1.5 s and at rest each reply is the last one over again (megabytes with a large library).
const KEPT_REPLIES = new Set(['snapshot']);
const keptReplies = new Map();

function reuseOrParse(command, text, parse) {
  if (!KEPT_REPLIES.has(command)) return parse(text);
  const kept = keptReplies.get(command);
  if (kept && kept.text === text) return kept.value;
  const value = parse(text);
  keptReplies.set(command, { text, value });
  return value;
}

function parseReplyText(text) {
  let reply;
  try {
    reply = JSON.parse(text);
  } catch {
    throw 'The launcher returned an unreadable reply.';
  }
  if (reply && typeof reply === 'object' && Object.hasOwn(reply, 'error')) throw String(reply.error);
  return reply && typeof reply === 'object' ? reply.ok : undefined;
}

async function callDesktop(command, args) {
  const text = await desktop.postMessage(JSON.stringify({ command, args }));
  return reuseOrParse(command, String(text), parseReplyText);
}

async function callLoopback(command, args) {
  let response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${loopbackToken}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
  } catch {
    throw 'The launcher could not be reached.';
  }
  const text = await response.text();
  if (!response.ok) {
    const body = parseLoopbackBody(text);
    if (typeof body === 'string') throw body;
    throw response.status === 403 ? 'The launcher refused this page.' : 'The launcher returned an unreadable reply.';
  }
  return reuseOrParse(command, text, parseLoopbackBody);
}

function parseLoopbackBody(text) {
  try {
    return text === '' ? null : JSON.parse(text);
  } catch {
    throw 'The launcher returned an unreadable reply.';
  }
}

/**
 * Calls a core command by name. Resolves with the reply value; rejects with the failure text.
 * A polled command whose reply text equals its last one resolves with the very same value.
 * Without a host it rejects with the refusal of the browser preview.
 */
export function invoke(command, args = {}) {
  if (desktop) return callDesktop(command, args ?? {});
  if (loopbackToken) return callLoopback(command, args ?? {});
  return Promise.reject(new Error('Open the Windows desktop app to use this feature.'));
}

/** The text a banner shows for a failure: the core's text verbatim, or a thrown error's text form. */
export function failureText(failure) {
  if (typeof failure === 'string') return failure;
  return String(failure);
}
