// Pictures for the file pickers, made in code: a PNG with real pixels (diagonal bands of the
// palette's colours), and a WebP cut short after its header, which the launcher's checks
// accept (they read the header alone) and the browser cannot decode.
import zlib from 'node:zlib';
import { AVATAR_WEBP } from './fake-community.mjs';

export const cutShortWebp = () => AVATAR_WEBP.subarray(0, 40);

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  body.copy(out, 4);
  out.writeUInt32BE(zlib.crc32(body), 8 + data.length);
  return out;
}

export function pngBytes(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  const rows = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x += 1) {
      const band = Math.floor(((x + y) / (width + height)) * 4);
      const [r, g, b] = [[192, 238, 166], [156, 204, 235], [237, 194, 133], [234, 176, 179]][band];
      row.set([r, g, b], 1 + x * 3);
    }
    rows.push(row);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
