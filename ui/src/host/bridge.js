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

// The polled commands: the page keeps the last reply to each command with each set of arguments,
// as the hosts hold them, so an unchanged reply comes back as the very value it gave before, not
// parsed again. The page polls `snapshot` every 1.5 s and `launcher_update_status` every 2 s, and
// at rest each reply is the last one over again (megabytes of state with a large library). Both
// hosts are told which reply the page holds (the desktop host in the message, the loopback host in
// the X-Dorvo-Kept field) and answer an unchanged one with its number alone, {"kept":N,"version":V};
// a new reply comes in the envelope {"ok":…,"kept":N,"version":V}.
//
// A state read with releases shows everything one without them shows (a reply without releases
// keeps the page's release map), so its copy also answers a read without them while it stands,
// and both hosts take its number for one: the full read after a command serves the polls after it.
//
// Every reply names the state version it holds for: a command's reply the version after its
// effect ("version" in the desktop host's envelope, the X-Dorvo-Version field of the loopback
// host), a polled reply the version it was made at. The desktop host also watches the polled
// replies itself and, when one no longer answers, says so with a "dorvo:reply-changed" event
// carrying the command and the newer version. A polling loop's read (`invoke` with `poll`) then
// answers from a copy it holds while that copy holds for a version no older than any heard of
// since, from the command's change events and from every other command's reply, and answers the
// read's arguments: a call across processes at every tick only to hear "unchanged" costs the
// window about ten wakeups. Every other call still asks.
const KEPT_REPLIES = new Set(['snapshot', 'launcher_update_status']);
// By command and arguments: { command, args, argsText, tag, value, version }.
const keptReplies = new Map();
const keptKey = (command, argsText) => `${command}\n${argsText}`;
// The newest version heard of for each polled command from its change events, and from the
// replies of every other command.
const newestChange = new Map();
let newestEffect = 0;
// The version each value a kept command resolved with holds for, as last heard.
const valueVersions = new WeakMap();
// What the page runs when the desktop host tells that a polled command's copy no longer answers:
// the `onChange` of the command's last poll.
const changeListeners = new Map();

const UNREADABLE = 'The launcher returned an unreadable reply.';

function parseJson(text) {
  try {
    return JSON.parse(text);
  } catch {
    throw UNREADABLE;
  }
}

function readEnvelope(reply) {
  if (reply && typeof reply === 'object' && Object.hasOwn(reply, 'error')) throw String(reply.error);
  return reply && typeof reply === 'object' ? reply.ok : undefined;
}

function versionOf(value) {
  return Number.isSafeInteger(value) && value > 0 ? value : 0;
}

function hearChange(command, version) {
  if (!KEPT_REPLIES.has(command) || !versionOf(version)) return;
  if (version > (newestChange.get(command) ?? 0)) newestChange.set(command, version);
}

function hearEffect(version) {
  if (versionOf(version) > newestEffect) newestEffect = version;
}

const withReleases = (args) => args?.includeReleases !== false;

// A copy kept for `held` answers a call with `args`: its own arguments, or a state read with
// releases for one without them.
function answers(command, held, args, argsText) {
  if (held.argsText === argsText) return true;
  return command === 'snapshot' && withReleases(held.args) && !withReleases(args);
}

// The copies that answer the call, the newest first (its own first among equals).
function answeringCopies(command, args, argsText) {
  const copies = [];
  const own = keptReplies.get(keptKey(command, argsText));
  if (own) copies.push(own);
  for (const held of keptReplies.values()) {
    if (held !== own && held.command === command && answers(command, held, args, argsText)) copies.push(held);
  }
  return copies.sort((a, b) => b.version - a.version);
}

function handOut(copy, version) {
  copy.version = Math.max(copy.version, version);
  if (copy.value && typeof copy.value === 'object') valueVersions.set(copy.value, copy.version);
  return copy.value;
}

// The one reading of a kept command's envelope, whichever host sent it; `send` carries the call
// with the number of the reply the page holds (null: none) and resolves with the envelope read.
async function callKept(command, args, send) {
  const argsText = JSON.stringify(args);
  const copies = answeringCopies(command, args, argsText);
  const envelope = await send(copies[0]?.tag ?? null);
  const tagged = envelope && typeof envelope === 'object' && Number.isInteger(envelope.kept);
  const version = tagged ? versionOf(envelope.version) : 0;
  if (tagged && !Object.hasOwn(envelope, 'ok') && !Object.hasOwn(envelope, 'error')) {
    // The number alone answers only for a reply held under it.
    const held = copies.find((copy) => copy.tag === envelope.kept);
    if (!held) throw UNREADABLE;
    return handOut(held, version);
  }
  const value = readEnvelope(envelope);
  if (!tagged) return value;
  const copy = { command, args, argsText, tag: envelope.kept, value, version: 0 };
  keptReplies.set(keptKey(command, argsText), copy);
  return handOut(copy, version);
}

// A held copy that still answers a poll with these arguments.
function heldStands(command, args) {
  const newest = Math.max(newestChange.get(command) ?? 0, newestEffect);
  return answeringCopies(command, args, JSON.stringify(args)).find((copy) => copy.version && copy.version >= newest) ?? null;
}

// The value holds for a state older than the effect of a command whose reply came meanwhile: a
// read that was on its way while the command ran, which shows the state from before it.
function isOutdated(value) {
  const version = value && typeof value === 'object' ? valueVersions.get(value) : undefined;
  return version !== undefined && version > 0 && version < newestEffect;
}

async function callDesktop(command, args) {
  const post = async (message) => parseJson(String(await desktop.postMessage(JSON.stringify(message))));
  if (!KEPT_REPLIES.has(command)) {
    const envelope = await post({ command, args });
    hearEffect(envelope?.version);
    return readEnvelope(envelope);
  }
  return callKept(command, args, (kept) => post({ command, args, kept }));
}

if (desktop) {
  window.addEventListener?.('dorvo:reply-changed', (event) => {
    const { command, version } = event?.detail ?? {};
    hearChange(command, version);
    changeListeners.get(command)?.();
  });
}

async function postLoopback(command, args, extraHeaders) {
  let response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(command)}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${loopbackToken}`, 'Content-Type': 'application/json', ...extraHeaders },
      body: JSON.stringify(args),
    });
  } catch {
    throw 'The launcher could not be reached.';
  }
  const text = await response.text();
  hearEffect(Number(response.headers?.get('X-Dorvo-Version')));
  if (!response.ok) {
    const body = parseLoopbackBody(text);
    if (typeof body === 'string') throw body;
    throw response.status === 403 ? 'The launcher refused this page.' : UNREADABLE;
  }
  return { text, envelope: response.headers?.get('X-Dorvo-Kept') === 'envelope' };
}

// A host that marks no envelope (one that keeps no replies) answers with the value itself, which
// is then held under no tag.
function callLoopback(command, args) {
  if (!KEPT_REPLIES.has(command)) return postLoopback(command, args).then(({ text }) => parseLoopbackBody(text));
  return callKept(command, args, async (kept) => {
    const { text, envelope } = await postLoopback(command, args, { 'X-Dorvo-Kept': String(kept ?? 0) });
    return envelope ? parseJson(text) : { ok: parseLoopbackBody(text) };
  });
}

function parseLoopbackBody(text) {
  return text === '' ? null : parseJson(text);
}

/**
 * Calls a core command by name. Resolves with the reply value; rejects with the failure text.
 * A polled command whose reply the host answers as unchanged resolves with the very same value.
 * A polling loop's read (`poll` set) is answered from the copy the page holds while the desktop
 * host vouches for it; its `onChange` runs when the host tells that the copy no longer answers,
 * so the loop can read at once rather than at its next tick (the loopback host tells nothing).
 * With `current` set, a polled command's reply made before the effect of a command whose reply
 * came meanwhile resolves with undefined: it would show the state from before that command.
 * Without a host it rejects with the refusal of the browser preview.
 */
export function invoke(command, args = {}, { poll = false, onChange, current = false } = {}) {
  let call;
  if (desktop) {
    if (poll && KEPT_REPLIES.has(command) && onChange) changeListeners.set(command, onChange);
    const held = poll && KEPT_REPLIES.has(command) ? heldStands(command, args ?? {}) : null;
    call = held ? Promise.resolve(handOut(held, 0)) : callDesktop(command, args ?? {});
  } else if (loopbackToken) {
    call = callLoopback(command, args ?? {});
  } else {
    return Promise.reject(new Error('Open the Windows desktop app to use this feature.'));
  }
  return current ? call.then((value) => (isOutdated(value) ? undefined : value)) : call;
}

/** The text a banner shows for a failure: the core's text verbatim, or a thrown error's text form. */
export function failureText(failure) {
  if (typeof failure === 'string') return failure;
  return String(failure);
}
