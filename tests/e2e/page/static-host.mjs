// A small stand-in for the launcher's page serving in browser tests of the page: it serves a
// built page folder on 127.0.0.1 under the launcher's content-security policy and, when given
// command handlers, answers the loopback bridge (POST /ipc/<command> with the run's token). A
// `snapshot` handler gives the whole state; a page that says it holds the state last sent is
// told that nothing moved while the handler's state is the same, and sent the whole state again
// when it is not.
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
  '.png': 'image/png', '.webp': 'image/webp', '.woff2': 'font/woff2', '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8', '.ico': 'image/x-icon',
};

export async function startPageHost({ dist, commands = null, token = 'test-token' }) {
  const calls = [];
  const sent = { version: 0, text: '' };
  const stateUpdate = (args, state) => {
    const text = JSON.stringify(state);
    const holds = args?.holds;
    if (holds?.run === 'static' && holds.version === sent.version && text === sent.text) {
      return { run: 'static', version: sent.version, since: sent.version, changes: [] };
    }
    sent.version += 1;
    sent.text = text;
    return { run: 'static', version: sent.version, since: null, state };
  };
  const server = http.createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const origin = `http://127.0.0.1:${server.address().port}`;
    if (url.pathname.startsWith('/ipc/')) {
      const name = decodeURIComponent(url.pathname.slice(5));
      const chunks = [];
      for await (const chunk of request) chunks.push(chunk);
      if (!commands || request.method !== 'POST' || request.headers.authorization !== `Bearer ${token}`) {
        response.writeHead(403).end();
        return;
      }
      const args = chunks.length ? JSON.parse(Buffer.concat(chunks).toString()) : {};
      calls.push({ name, args, at: Date.now() });
      const handler = commands[name];
      try {
        if (!handler) throw `Command ${name} not found`;
        let reply = await handler(args);
        if (name === 'snapshot' && args?.holds) reply = stateUpdate(args, reply);
        response.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(reply ?? null));
      } catch (failure) {
        response.writeHead(400, { 'Content-Type': 'application/json' }).end(JSON.stringify(String(failure)));
      }
      return;
    }
    let file = decodeURIComponent(url.pathname).replace(/\/$/, '') || '/index.html';
    let bytes;
    try {
      bytes = await fs.readFile(path.join(dist, path.normalize(file)));
    } catch {
      file = '/index.html';
      bytes = await fs.readFile(path.join(dist, file));
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' };
    if (file.endsWith('.html')) {
      headers['Content-Security-Policy'] =
        `default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src ${origin}; script-src 'self'`;
    }
    response.writeHead(200, headers).end(bytes);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, token, calls, close: () => new Promise((resolve) => server.close(resolve)) };
}
