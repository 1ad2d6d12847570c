// The client end of a WebSocket (RFC 6455), text messages only: what the benchmarks need to talk
// to a WebKit window's remote inspector from Node 20, which has no WebSocket of its own.
//
//   const socket = await openWebSocket("ws://127.0.0.1:9339/socket/1/1/WebPage");
//   socket.onMessage((text) => ...);
//   socket.send(JSON.stringify(message));
//   socket.close();
import { createHash, randomBytes } from 'node:crypto';
import http from 'node:http';

const ACCEPT_SUFFIX = '258EAFA5-E914-47DA-95CA-C5AB0DC85B11';
const TEXT = 0x1;
const CONTINUATION = 0x0;
const CLOSE = 0x8;
const PING = 0x9;
const PONG = 0xa;

// One frame of the client: always masked, as the protocol asks of a client.
function frame(opcode, payload) {
  const length = payload.length;
  const head = length < 126 ? Buffer.alloc(2) : length < 65536 ? Buffer.alloc(4) : Buffer.alloc(10);
  head[0] = 0x80 | opcode;
  if (length < 126) head[1] = 0x80 | length;
  else if (length < 65536) {
    head[1] = 0x80 | 126;
    head.writeUInt16BE(length, 2);
  } else {
    head[1] = 0x80 | 127;
    head.writeBigUInt64BE(BigInt(length), 2);
  }
  const mask = randomBytes(4);
  const masked = Buffer.alloc(length);
  for (let i = 0; i < length; i++) masked[i] = payload[i] ^ mask[i & 3];
  return Buffer.concat([head, mask, masked]);
}

/** Resolves once the socket at `url` (ws://host:port/path) is open. */
export function openWebSocket(url) {
  const { hostname, port, pathname, search } = new URL(url);
  const key = randomBytes(16).toString('base64');
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: hostname,
      port,
      path: pathname + search,
      headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': key },
    });
    request.on('error', reject);
    request.on('response', (response) => reject(new Error(`no WebSocket at ${url}: HTTP ${response.statusCode}`)));
    request.on('upgrade', (response, socket, head) => {
      const expected = createHash('sha1').update(key + ACCEPT_SUFFIX).digest('base64');
      if (response.headers['sec-websocket-accept'] !== expected) {
        socket.destroy();
        reject(new Error(`${url} answered the upgrade wrongly`));
        return;
      }
      resolve(connection(socket, head));
    });
    request.end();
  });
}

function connection(socket, head) {
  const listeners = [];
  // Messages that came before anyone listened (with the answer to the upgrade, say).
  const early = [];
  const closers = [];
  let pending = head;
  let parts = [];
  socket.setNoDelay(true);
  const deliver = (text) => {
    if (!listeners.length) early.push(text);
    listeners.forEach((listener) => listener(text));
  };
  // Whole frames from what has come, the rest kept for the next chunk.
  const read = () => {
    for (;;) {
      if (pending.length < 2) return;
      const fin = (pending[0] & 0x80) !== 0;
      const opcode = pending[0] & 0x0f;
      let length = pending[1] & 0x7f;
      let at = 2;
      if (length === 126) {
        if (pending.length < 4) return;
        length = pending.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (pending.length < 10) return;
        length = Number(pending.readBigUInt64BE(2));
        at = 10;
      }
      const masked = (pending[1] & 0x80) !== 0;
      const mask = masked ? pending.subarray(at, at + 4) : null;
      if (masked) at += 4;
      if (pending.length < at + length) return;
      let payload = pending.subarray(at, at + length);
      pending = pending.subarray(at + length);
      if (mask) payload = Buffer.from(payload.map((byte, i) => byte ^ mask[i & 3]));
      if (opcode === PING) socket.write(frame(PONG, payload));
      else if (opcode === CLOSE) socket.end();
      else if (opcode === TEXT || opcode === CONTINUATION) {
        parts.push(payload);
        if (fin) {
          const text = Buffer.concat(parts).toString('utf8');
          parts = [];
          deliver(text);
        }
      }
    }
  };
  socket.on('data', (chunk) => {
    pending = pending.length ? Buffer.concat([pending, chunk]) : chunk;
    read();
  });
  socket.on('close', () => closers.forEach((closer) => closer()));
  socket.on('error', () => socket.destroy());
  read();
  return {
    send: (text) => socket.write(frame(TEXT, Buffer.from(text, 'utf8'))),
    onMessage: (listener) => {
      listeners.push(listener);
      early.splice(0).forEach((text) => listener(text));
    },
    onClose: (closer) => closers.push(closer),
    close: () => {
      if (socket.destroyed) return;
      socket.write(frame(CLOSE, Buffer.alloc(0)));
      socket.end();
    },
  };
}
