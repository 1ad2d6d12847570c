// Rasterises SVG drawings with rsvg-convert and encodes WebP with cwebp. Results are cached by
// the digest of their input so a rebuild only converts what changed.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

const here = path.dirname(new URL(import.meta.url).pathname);
export const CACHE_DIR = path.resolve(here, '../node_modules/.cache/dorvo-raster');

function run(command, args, input) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: [input == null ? 'ignore' : 'pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', (error) =>
      reject(new Error(`${command} is missing (${error.message}); run scripts/install-deps`)),
    );
    child.on('close', (code) => {
      if (code === 0) resolve(Buffer.concat(out));
      else reject(new Error(`${command} ${args.join(' ')} failed: ${Buffer.concat(err).toString()}`));
    });
    if (input != null) {
      child.stdin.on('error', () => {}); // a tool that exits early is reported by its status
      child.stdin.end(input);
    }
  });
}

let active = 0;
const waiting = [];
const limit = Math.max(2, os.availableParallelism?.() ?? os.cpus().length);
async function slot(job) {
  if (active >= limit) await new Promise((resolve) => waiting.push(resolve));
  active += 1;
  try {
    return await job();
  } finally {
    active -= 1;
    waiting.shift()?.();
  }
}

const pending = new Map();

function cached(kind, parts, make) {
  const key = createHash('sha256').update(kind).update('\0').update(parts.join('\0')).digest('hex');
  if (!pending.has(key)) pending.set(key, fromCache(path.join(CACHE_DIR, `${key}.${kind}`), make));
  return pending.get(key);
}

async function fromCache(file, make) {
  try {
    return await fs.readFile(file);
  } catch {
    const bytes = await slot(make);
    await fs.mkdir(CACHE_DIR, { recursive: true });
    const temp = `${file}.${process.pid}.tmp`;
    await fs.writeFile(temp, bytes);
    await fs.rename(temp, file);
    return bytes;
  }
}

/** PNG bytes of an SVG text drawn at width × height. */
export function svgToPng(svg, width, height) {
  return cached('png', [svg, String(width), String(height)], () =>
    run('rsvg-convert', ['--width', String(width), '--height', String(height), '--format', 'png'], svg),
  );
}

/** Lossy WebP bytes of an SVG text drawn at width × height. */
export function svgToWebp(svg, width, height, quality = 82) {
  return cached('webp', [svg, String(width), String(height), String(quality)], async () => {
    const png = await run('rsvg-convert', ['--width', String(width), '--height', String(height), '--format', 'png'], svg);
    const dir = await fs.mkdtemp(path.join(os.tmpdir(), 'dorvo-webp-'));
    try {
      const source = path.join(dir, 'in.png');
      const target = path.join(dir, 'out.webp');
      await fs.writeFile(source, png);
      await run('cwebp', ['-quiet', '-q', String(quality), '-m', '3', source, '-o', target], null);
      return await fs.readFile(target);
    } finally {
      await fs.rm(dir, { recursive: true, force: true });
    }
  });
}

/** A Windows icon file holding the given PNG images (each at most 256 pixels square). */
export function icoFromPngs(images) {
  const header = Buffer.alloc(6 + 16 * images.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(images.length, 4);
  let offset = header.length;
  images.forEach(({ size, png }, index) => {
    const at = 6 + index * 16;
    header.writeUInt8(size >= 256 ? 0 : size, at);
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt8(0, at + 2);
    header.writeUInt8(0, at + 3);
    header.writeUInt16LE(1, at + 4);
    header.writeUInt16LE(32, at + 6);
    header.writeUInt32LE(png.length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += png.length;
  });
  return Buffer.concat([header, ...images.map((image) => image.png)]);
}
