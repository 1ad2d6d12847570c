// The one module that talks to the launcher core. Two hosts carry the same commands: the
// desktop window (a script message handler that answers with JSON text) and the loopback
// server (POST /ipc/<command> with the run's token). Failures reject with the core's own text.
//
// How the page is kept current, on both hosts:
// - It holds the state at a version of one launcher run and asks `snapshot` for what moved
//   since; the core sends the steps that make it the newest, or the whole state when it cannot
//   tell (ui/src/data/stateFeed.js).
// - Every reply names the state version it holds for: a command's reply the version after its
//   effect ("version" in the window's envelope {"ok"|"error":…,"version":V}, the X-Dorvo-Version
//   field of the loopback host). A state read made before the effect of a command whose reply
//   came meanwhile would show the state from before it, and is not taken (`current`).
// - In the window the host tells the page, with a "dorvo:reply-changed" event naming the
//   command and the newer version, when the state moves past the last reply of a polled read;
//   until then the polling loop's read answers with that reply (`poll`), as nothing moved: a
//   call across processes at every tick only to hear so costs the window about ten wakeups.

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

const POLLED = new Set(['snapshot', 'launcher_update_status']);
// The last reply of each polled command, { value, version }.
const lastReplies = new Map();
// The newest version the window told of for each polled command.
const newestChange = new Map();
// The newest version after a command's effect.
let newestEffect = 0;
// What the page runs when the window tells that a polled command's state moved: the `onChange`
// of the command's last poll.
const changeListeners = new Map();

const UNREADABLE = 'The launcher returned an unreadable reply.';

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    throw UNREADABLE;
  }
}

function versionOf(value) {
  const number = Number(value);
  return Number.isSafeInteger(number) && number > 0 ? number : 0;
}

// A reply as the page takes it: its value, or the failure text thrown, with its version.
function settle(command, { value, version, failure }) {
  if (failure !== undefined) {
    if (!POLLED.has(command) && version > newestEffect) newestEffect = version;
    throw failure;
  }
  if (POLLED.has(command)) {
    const last = lastReplies.get(command);
    if (!last || version >= last.version) lastReplies.set(command, { value, version });
  } else if (version > newestEffect) {
    newestEffect = version;
  }
  return { value, version };
}

async function callDesktop(command, args) {
  const message = { command, args };
  if (POLLED.has(command)) message.watch = true;
  const envelope = parseJson(String(await desktop.postMessage(JSON.stringify(message))));
  if (!envelope || typeof envelope !== 'object') throw UNREADABLE;
  const version = versionOf(envelope.version);
  if (Object.hasOwn(envelope, 'error')) return { failure: String(envelope.error), version };
  return { value: envelope.ok, version };
}

if (desktop) {
  window.addEventListener?.('dorvo:reply-changed', (event) => {
    const { command, version } = event?.detail ?? {};
    if (!POLLED.has(command) || !versionOf(version)) return;
    if (version > (newestChange.get(command) ?? 0)) newestChange.set(command, version);
    changeListeners.get(command)?.();
  });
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
  const version = versionOf(response.headers?.get('X-Dorvo-Version'));
  const body = text === '' ? null : parseJson(text);
  if (response.ok) return { value: body, version };
  if (typeof body === 'string') return { failure: body, version };
  throw response.status === 403 ? 'The launcher refused this page.' : UNREADABLE;
}

// The window's last reply to a polled read, while nothing has moved past it.
function standingReply(command) {
  const last = lastReplies.get(command);
  const newest = Math.max(newestChange.get(command) ?? 0, newestEffect);
  return last && last.version && last.version >= newest ? last : null;
}

/**
 * Calls a core command by name. Resolves with the reply value; rejects with the failure text.
 * A polling loop's read (`poll` set) is answered in the window with the command's last reply
 * while the host has not told that the state moved past it; its `onChange` runs when the host
 * tells so, so the loop can read at once rather than at its next tick (the loopback host tells
 * nothing). With `current` set, a polled command's reply made before the effect of a command
 * whose reply came meanwhile resolves with undefined: it would show the state from before that
 * command. Without a host it rejects with the refusal of the browser preview.
 */
export function invoke(command, args = {}, { poll = false, onChange, current = false } = {}) {
  let call;
  if (desktop) {
    if (poll && POLLED.has(command) && onChange) changeListeners.set(command, onChange);
    const standing = poll && POLLED.has(command) ? standingReply(command) : null;
    call = standing ? Promise.resolve(standing) : callDesktop(command, args ?? {}).then((r) => settle(command, r));
  } else if (loopbackToken) {
    call = callLoopback(command, args ?? {}).then((r) => settle(command, r));
  } else {
    return Promise.reject(new Error('Open the Windows desktop app to use this feature.'));
  }
  return call.then(({ value, version }) => (current && version && version < newestEffect ? undefined : value));
}

/** The text a banner shows for a failure: the core's text verbatim, or a thrown error's text form. */
export function failureText(failure) {
  if (typeof failure === 'string') return failure;
  return String(failure);
}
