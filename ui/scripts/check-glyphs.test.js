import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { bundledCodePoints, copyCharacters, missingGlyphs } from './check-glyphs.mjs';
import { GLYPH_STAND_INS } from '../src/components/glyphStandIns.js';

const SRC = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');
const drawn = bundledCodePoints();

let root;
afterEach(() => root && rmSync(root, { recursive: true, force: true }));

describe('glyphs of the page copy', () => {
  it('finds every fixed character of the page in a bundled font', () => {
    expect(missingGlyphs(SRC, drawn)).toEqual([]);
  });

  it('reads the bundled fonts’ character maps', () => {
    for (const character of 'Aa9€…“’·−é') expect(drawn.has(character.codePointAt(0)), character).toBe(true);
    for (const character of '＋〈✓') expect(drawn.has(character.codePointAt(0)), character).toBe(false);
    for (const standIn of Object.values(GLYPH_STAND_INS)) expect(drawn.has(standIn.codePointAt(0))).toBe(true);
  });

  it.each([
    ['a JSX text', '<span className="friend-emblem">＋</span>', ['＋']],
    ['a string literal', "const label = 'Write 〈code〉';", ['〈', '〉']],
    ['a template', 'const label = `${count} ✓`;', ['✓']],
    ['a comment', '// ＋ is drawn by the icon\nconst a = 1; /* 〈 */', []],
    ['a stand-in', '<button><GlyphStandIn>＋</GlyphStandIn> Invite editor</button>', []],
  ])('reads the characters of %s', (_, text, characters) => {
    expect(copyCharacters(text).map(({ character }) => character)).toEqual(characters);
  });

  it('names a planted character no font draws, in code and in a style sheet, and lets symbols fall back', () => {
    root = mkdtempSync(path.join(tmpdir(), 'page-glyphs-'));
    mkdirSync(path.join(root, 'friends'));
    writeFileSync(path.join(root, 'friends', 'Empty.jsx'), "const a = 'Open ↗';\n\n<span>＋</span>");
    writeFileSync(path.join(root, 'friends', 'friends.css'), ".a::before { content: '〈'; }\n.b { font: 12px 'Ｘ'; }");
    expect(missingGlyphs(root, drawn)).toEqual([
      'friends/Empty.jsx:3: U+FF0B “＋” is in no bundled font',
      'friends/friends.css:1: U+3008 “〈” is in no bundled font',
    ]);
  });
});
