// Checks that every character the page's own copy shows (texts and string literals of the source
// files, `content` values of the style sheets) is drawn by one of the bundled fonts, so no fixed
// label or emblem falls back to a system font that may lack it and draw an empty box. Reads each
// font's character map from its WOFF2 file. Prints each missing character as FILE:LINE and exits 1.
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync } from 'node:zlib';
import { BRAND_FONTS, fontPackagePath } from './brandFonts.mjs';
import { GLYPH_STAND_INS } from '../src/components/glyphStandIns.js';

const require = createRequire(import.meta.url);
const GLYF = 10;
const LOCA = 11;

function base128(bytes, at) {
  let value = 0;
  for (let i = 0; i < 5; i += 1) {
    const byte = bytes[at.offset++];
    value = value * 128 + (byte & 0x7f);
    if (!(byte & 0x80)) return value;
  }
  throw new Error('bad UIntBase128 in a WOFF2 table directory');
}

/** The untransformed `cmap` table of a WOFF2 font file. */
function cmapTable(woff2) {
  const view = new DataView(woff2.buffer, woff2.byteOffset, woff2.byteLength);
  if (view.getUint32(0) !== 0x774f4632) throw new Error('not a WOFF2 font');
  const tables = view.getUint16(12);
  const at = { offset: 48 };
  let start = 0;
  let cmap = null;
  for (let i = 0; i < tables; i += 1) {
    const flags = woff2[at.offset++];
    const tag = flags & 0x3f;
    if (tag === 0x3f) at.offset += 4;
    const version = flags >> 6;
    const length = base128(woff2, at);
    const transformed = tag === GLYF || tag === LOCA ? version === 0 : version !== 0;
    const stored = transformed ? base128(woff2, at) : length;
    if (tag === 0) cmap = { start, length };
    start += stored;
  }
  if (!cmap) throw new Error('a WOFF2 font without a character map');
  const data = brotliDecompressSync(woff2.subarray(at.offset, at.offset + view.getUint32(20)));
  return new DataView(data.buffer, data.byteOffset + cmap.start, cmap.length);
}

/** The code points a WOFF2 font maps to a glyph (its format 4 and 12 subtables). */
export function fontCodePoints(woff2) {
  const cmap = cmapTable(woff2);
  const points = new Set();
  for (let i = 0; i < cmap.getUint16(2); i += 1) {
    const offset = cmap.getUint32(4 + i * 8 + 4);
    const format = cmap.getUint16(offset);
    if (format === 4) {
      const segments = cmap.getUint16(offset + 6) / 2;
      const ends = offset + 14;
      const starts = ends + segments * 2 + 2;
      const deltas = starts + segments * 2;
      const ranges = deltas + segments * 2;
      for (let s = 0; s < segments; s += 1) {
        const end = cmap.getUint16(ends + s * 2);
        const delta = cmap.getUint16(deltas + s * 2);
        const range = cmap.getUint16(ranges + s * 2);
        for (let c = cmap.getUint16(starts + s * 2); c <= end && c !== 0xffff; c += 1) {
          const glyph = range === 0 ? (c + delta) & 0xffff
            : cmap.getUint16(ranges + s * 2 + range + (c - cmap.getUint16(starts + s * 2)) * 2);
          if (glyph !== 0) points.add(c);
        }
      }
    } else if (format === 12) {
      for (let g = 0; g < cmap.getUint32(offset + 12); g += 1) {
        const group = offset + 16 + g * 12;
        for (let c = cmap.getUint32(group); c <= cmap.getUint32(group + 4); c += 1) points.add(c);
      }
    }
  }
  return points;
}

/** Every code point some bundled font draws. */
export function bundledCodePoints() {
  const points = new Set();
  for (const [, pkg, file] of BRAND_FONTS) {
    for (const point of fontCodePoints(readFileSync(require.resolve(fontPackagePath(pkg, file))))) points.add(point);
  }
  return points;
}

// Arrows, geometric shapes and dingbats are left to the desktop's symbol font, which every
// system the launcher runs on has (Segoe UI Symbol, DejaVu Sans); nothing else may fall back.
const SYSTEM_SYMBOLS = [[0x2190, 0x21ff], [0x25a0, 0x25ff], [0x2700, 0x27bf]];
const STAND_IN = /<GlyphStandIn>(.)<\/GlyphStandIn>/gu;
const LITERALS = /'(?:[^'\\\n]|\\.)*'|"(?:[^"\\\n]|\\.)*"|`(?:[^`\\]|\\.)*`|>[^<>{}]+</g;
const CSS_CONTENT = /\bcontent:\s*((?:'[^']*'|"[^"]*"|\s)+)/g;

/** The characters a source or style sheet shows as copy, each with its line; comments left out. */
export function copyCharacters(text, styleSheet = false) {
  const code = text.replace(/\/\*[\s\S]*?\*\//g, (comment) => comment.replace(/[^\n]/g, ' '))
    .replace(styleSheet ? /$^/ : /(^|[^:'"`\\])\/\/.*$/gm, '$1')
    .replace(STAND_IN, (all, character) => (GLYPH_STAND_INS[character] ? GLYPH_STAND_INS[character] : all));
  const found = [];
  for (const match of code.matchAll(styleSheet ? CSS_CONTENT : LITERALS)) {
    const line = code.slice(0, match.index).split('\n').length;
    for (const character of match[styleSheet ? 1 : 0]) {
      if (character.codePointAt(0) > 0x7e) found.push({ character, line });
    }
  }
  return found;
}

function files(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((item) => {
    const full = path.join(dir, item.name);
    if (item.isDirectory()) return item.name === 'generated' ? [] : files(full);
    return /\.(jsx?|css)$/.test(item.name) && !/\.test\.js$/.test(item.name) ? [full] : [];
  });
}

/** Each character of the copy under `root` that no bundled font draws, as "FILE:LINE: ..." lines. */
export function missingGlyphs(root, drawn = bundledCodePoints()) {
  const faults = [];
  for (const file of files(root).filter((name) => path.basename(name) !== 'glyphStandIns.js')) {
    for (const { character, line } of copyCharacters(readFileSync(file, 'utf8'), file.endsWith('.css'))) {
      const point = character.codePointAt(0);
      if (drawn.has(point) || /\s/.test(character) || SYSTEM_SYMBOLS.some(([low, high]) => point >= low && point <= high)) continue;
      const code = `U+${point.toString(16).toUpperCase().padStart(4, '0')}`;
      faults.push(`${path.relative(root, file)}:${line}: ${code} “${character}” is in no bundled font`);
    }
  }
  return [...new Set(faults)].sort();
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');
  const faults = missingGlyphs(root);
  for (const fault of faults) console.log(fault);
  process.exit(faults.length ? 1 : 0);
}
