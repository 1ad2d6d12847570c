// The launcher's window (WebKitGTK) as the motion benchmark measures it: on a virtual X display
// of its own at the benchmark's size, driven through WebKit's remote inspector
// (webkit_inspector.mjs), which WebKit turns on by its own environment variable; the launcher is
// not changed for it.
//
// What the page receives is counted in the page, where the window's transport ends: the text of
// every reply to a call the page posts to the window's message handler (its UTF-8 bytes), and
// the detail of every "dorvo:" event the window dispatches on the page (its JSON's bytes), with
// the calls still waiting for their reply. The count wraps the handler's postMessage and the
// window's dispatchEvent, and reads no reply, so whatever form the replies take is counted
// alike; a call is waited for as waitingReplies (page_actions.mjs) tells. The benchmark's own commands go through the unwrapped handler and are not counted.
import { spawn } from 'node:child_process';
import { mkdir } from 'node:fs/promises';
import net from 'node:net';

import { HANG_GUARD_MS, NO_OUTSIDE_HOSTS, launcherPath } from '../tests/e2e/harness.mjs';
import { HELD_CALL_MS, pageAction } from './page_actions.mjs';
import { processName, processTree } from './process_cpu.mjs';
import { attachInspector } from './webkit_inspector.mjs';

const PAGE_PREFIX = 'dorvo://localhost/';

// Runs in the page once: the count of what it receives, and the benchmark's uncounted call.
// `heldMs` is HELD_CALL_MS: `waiting()` counts the calls the page waits for as waitingReplies
// does.
function installTally(heldMs) {
  if (window.__motionTally) return;
  const begun = new Set();
  const tally = {
    bytes: 0,
    waiting: () => [...begun].filter((call) => performance.now() - call.at < heldMs).length,
  };
  const utf8Bytes = (text) => (/[^\x00-\x7f]/.test(text) ? new TextEncoder().encode(text).length : text.length);
  const handler = Object.getPrototypeOf(window.webkit.messageHandlers.dorvo);
  const post = handler.postMessage;
  handler.postMessage = function countedPost(message) {
    const call = { at: performance.now() };
    begun.add(call);
    return post.call(this, message).then(
      (reply) => {
        begun.delete(call);
        tally.bytes += utf8Bytes(typeof reply === 'string' ? reply : JSON.stringify(reply) ?? '');
        return reply;
      },
      (failure) => {
        begun.delete(call);
        throw failure;
      },
    );
  };
  const dispatch = window.dispatchEvent;
  window.dispatchEvent = function countedDispatch(event) {
    if (String(event?.type).startsWith('dorvo:')) tally.bytes += utf8Bytes(JSON.stringify(event.detail ?? null) ?? '');
    return dispatch.call(this, event);
  };
  tally.post = (message) => post.call(window.webkit.messageHandlers.dorvo, message);
  window.__motionTally = tally;
}

// A port nothing listens on now, for the window's inspector.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// An Xvfb of its own; `name` is its display (":N").
async function startVirtualDisplay(screen) {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', screen, '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
  let line = '';
  const name = await new Promise((resolve, reject) => {
    xvfb.stdout.on('data', (chunk) => {
      line += chunk;
      // The display takes connections only once the line is whole.
      if (line.includes('\n')) resolve(`:${line.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  return { name, stop: () => xvfb.kill('SIGKILL') };
}

// The caller's environment without what the benchmark decides (the display, the data folder,
// WebKit's and GL's switches), with a home of its own.
function windowEnvironment(home) {
  const env = {};
  for (const [key, value] of Object.entries(process.env)) {
    if (/^(DISPLAY|WAYLAND_DISPLAY|APPDATA|HOME)$|^(WEBKIT_|LIBGL_|XDG_)/.test(key)) continue;
    env[key] = value;
  }
  return { ...env, HOME: home, DORVO_CONNECT_TO: NO_OUTSIDE_HOSTS };
}

function ended(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => child.once('exit', resolve));
}

/**
 * Starts the window on `appData` (with `env`) on a display of `viewport`'s size; resolves once
 * `ready` (a page action) has run in its page.
 */
export async function openWindowSide({ appData, env, viewport, ready, home }) {
  await mkdir(home, { recursive: true });
  const display = await startVirtualDisplay(`${viewport.width}x${viewport.height}x24`);
  const port = await freePort();
  const child = spawn(launcherPath, [], {
    env: {
      ...windowEnvironment(home),
      ...env,
      DISPLAY: display.name,
      APPDATA: appData,
      WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await ended(child);
      clearTimeout(timer);
    }
    display.stop();
  };
  let inspector;
  try {
    inspector = await attachInspector(port, PAGE_PREFIX, { timeoutMs: HANG_GUARD_MS });
    await inspector.evaluate(`(${installTally})(${HELD_CALL_MS})`);
    const act = (action, arg) => inspector.evaluate(`(${pageAction})(${JSON.stringify({ action, arg })})`);
    await act(...ready);
    return {
      act,
      tally: () => inspector.evaluate('({ bytes: window.__motionTally.bytes, pending: window.__motionTally.waiting() })'),
      rendererPids: () => processTree(child.pid).filter((pid) => processName(pid).startsWith('WebKitWebProces')),
      launcherPid: child.pid,
      command: async (name, args) => {
        const message = JSON.stringify(JSON.stringify({ command: name, args }));
        const envelope = JSON.parse(await inspector.evaluate(`window.__motionTally.post(${message})`));
        if (envelope && Object.hasOwn(envelope, 'error')) throw new Error(String(envelope.error));
        return envelope?.ok;
      },
      close: async () => {
        inspector.close();
        await stop();
      },
    };
  } catch (failure) {
    inspector?.close();
    await stop();
    throw new Error(`${failure.message}\n${stderr}`);
  }
}
