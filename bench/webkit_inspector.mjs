// A WebKitGTK window's page driven from outside through WebKit's remote inspector: a window
// started with WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:PORT lists its page at that address, and
// its inspector protocol speaks over a WebSocket, the page's own target reached through the
// Target domain's messages. Nothing in the launcher takes part: the variable is WebKit's.
//
//   const inspector = await attachInspector(port, "dorvo://localhost/");
//   const title = await inspector.evaluate("document.title");
//   inspector.close();
import { openWebSocket } from './web_socket.mjs';

// The page's socket path in the inspector's listing, once it lists a page at `url` (a prefix).
async function pageSocketPath(port, url) {
  const listing = await (await fetch(`http://127.0.0.1:${port}/`)).text();
  for (const row of listing.split('<tr>')) {
    const socket = /\/socket\/\d+\/\d+\/WebPage/.exec(row);
    if (socket && row.includes(`>${url}`)) return socket[0];
  }
  return null;
}

/**
 * Attaches to the page at `url` (a prefix of its address) of the window whose inspector listens
 * on `port`, retrying until the window lists it or `timeoutMs` passes.
 */
export async function attachInspector(port, url, { timeoutMs } = {}) {
  const deadline = Date.now() + timeoutMs;
  let path = null;
  while (!path) {
    path = await pageSocketPath(port, url).catch(() => null);
    if (path) break;
    if (Date.now() > deadline) throw new Error(`the window's inspector on port ${port} lists no page at ${url}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  const socket = await openWebSocket(`ws://127.0.0.1:${port}${path}`);
  let target = null;
  let targetKnown;
  const targetReady = new Promise((resolve) => (targetKnown = resolve));
  const waiting = new Map();
  let nextId = 0;
  let closed = false;
  // The calls waiting in `gone` (every target: null), which will get no answer.
  const fail = (gone, why) => {
    for (const [id, call] of waiting) {
      if (gone !== null && call.target !== gone) continue;
      waiting.delete(id);
      call.reject(new Error(why));
    }
  };
  socket.onClose(() => {
    closed = true;
    fail(null, 'the window closed its inspector');
  });
  socket.onMessage((text) => {
    const message = JSON.parse(text);
    if (message.method === 'Target.targetCreated' && message.params.targetInfo.type === 'page') {
      target = message.params.targetInfo.targetId;
      targetKnown();
    } else if (message.method === 'Target.didCommitProvisionalTarget') {
      target = message.params.newTargetId;
    } else if (message.method === 'Target.targetDestroyed') {
      fail(message.params.targetId, 'the page went away');
    } else if (message.method === 'Target.dispatchMessageFromTarget') {
      const inner = JSON.parse(message.params.message);
      const call = waiting.get(inner.id);
      if (!call) return;
      waiting.delete(inner.id);
      if (inner.error) call.reject(new Error(inner.error.message));
      else call.resolve(inner.result);
    }
  });
  await targetReady;

  // One protocol command in the page's target; resolves with its result.
  function send(method, params = {}) {
    if (closed) return Promise.reject(new Error('the window closed its inspector'));
    const id = ++nextId;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject, target });
      socket.send(JSON.stringify({
        id,
        method: 'Target.sendMessageToTarget',
        params: { targetId: target, message: JSON.stringify({ id, method, params }) },
      }));
    });
  }

  /**
   * The value of `expression` in the page (what JSON carries), a promise awaited; a thrown error
   * or a rejection rejects. WebKit's evaluation awaits nothing itself: the expression runs as an
   * async function's, whose promise the inspector awaits.
   */
  async function evaluate(expression) {
    const wrapped = `(async () => JSON.stringify(await (${expression})) ?? "null")()`;
    const started = await send('Runtime.evaluate', { expression: wrapped, objectGroup: 'bench' });
    const { result, wasThrown } = await send('Runtime.awaitPromise', {
      promiseObjectId: started.result.objectId,
      returnByValue: true,
    });
    await send('Runtime.releaseObjectGroup', { objectGroup: 'bench' });
    if (wasThrown || started.wasThrown) throw new Error(`the window's page threw: ${result.description ?? result.value}`);
    return JSON.parse(result.value);
  }

  // A page that is still loading replaces its target as it commits: the page is there once a
  // target whose document has loaded the page's address answers.
  for (;;) {
    const loaded = await evaluate('document.readyState === "complete" && location.href').catch(() => false);
    if (typeof loaded === 'string' && loaded.startsWith(url)) break;
    if (Date.now() > deadline) throw new Error(`the window's page at ${url} did not load`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  return { evaluate, close: () => socket.close() };
}
