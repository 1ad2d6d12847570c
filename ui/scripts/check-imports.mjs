// Checks that the page's imports run one way down the layers ui/src/README.md draws: a file
// imports its own folder and the layers below it, never a layer above or a neighbour of its own
// layer. Reads the ES imports (static, re-exports, `import()` with a plain or template string and
// `import.meta.glob`) of every source file, resolves the relative ones and those from the page's
// root (`/src/...`), and prints each offending import as FILE:LINE; exits 1 when there is one. A
// template's `${...}` and a glob's wildcards stand for any name: the part before them must still
// settle the folder. Test files are left out: a test may mount any piece inside the whole shell.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** Bottom first. Folders on one line are one layer and do not import each other. */
export const LAYERS = [
  ['styles', 'brand', 'mascot', 'generated'],
  ['data'],
  ['host'],
  ['preview'],
  ['view'],
  ['components'],
  ['community'],
  ['screens'],
  ['shell'],
  ['main.jsx'],
];

const SOURCE = /\.([cm]?[jt]sx?)$/;
const TEST = /\.test\.[cm]?[jt]sx?$/;
const IMPORTS = [
  /(?:^|[\s;])(?:import|export)\s[^'";]*?\bfrom\s*['"]([^'"]+)['"]/g,
  /(?:^|[\s;])import\s*['"]([^'"]+)['"]/g,
  /\bimport\(\s*(?:'([^']+)'|"([^"]+)"|`([^`]+)`)\s*[,)]/g,
];
/** `import.meta.glob('...')` or `import.meta.glob(['...', '!...'])`: every pattern it names. */
const GLOB = /\bimport\.meta\.glob(?:Eager)?\s*(?:<[^>]*>)?\(\s*(\[[^\]]*\]|'[^']*'|"[^"]*"|`[^`]*`)/g;
const QUOTED = /'([^']*)'|"([^"]*)"|`([^`]*)`/g;
/** Where a pattern stops being a fixed path: a template hole or a glob wildcard. */
const WILD = /\$\{|[*?[{]/;

function rankOf(folder) {
  return LAYERS.findIndex((layer) => layer.includes(folder));
}

function sourceFiles(root, dir = root) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((item) => {
    const full = path.join(dir, item.name);
    if (item.isDirectory()) return sourceFiles(root, full);
    return SOURCE.test(item.name) && !TEST.test(item.name) ? [full] : [];
  });
}

function lineAt(code, index) {
  return code.slice(0, index).split('\n').length;
}

function foundImports(code) {
  const found = IMPORTS.flatMap((pattern) => [...code.matchAll(pattern)].map((match) => {
    const specifier = match.slice(1).find((group) => group !== undefined);
    return { specifier, line: lineAt(code, match.index + match[0].indexOf(specifier)) };
  }));
  const globbed = [...code.matchAll(GLOB)].flatMap((match) => [...match[1].matchAll(QUOTED)]
    .map((quoted) => quoted.slice(1).find((group) => group !== undefined))
    .filter((pattern) => !pattern.startsWith('!'))
    .map((specifier) => ({ specifier, line: lineAt(code, match.index + match[0].indexOf(specifier)) })));
  return [...found, ...globbed];
}

/** Where a `/` opens a regular expression rather than dividing: after an operator or a bracket. */
const BEFORE_REGEX = /[(,=:[!&|?{};+\-*%<>~^]\s*$|^\s*$|\breturn\s*$/;

/**
 * The source with its comments blanked (lines kept), read past strings, templates and regular
 * expressions, so that a glob of every subfolder or `'http://...'` stay whole.
 */
function withoutComments(text) {
  let out = '';
  let i = 0;
  const skipQuoted = (close) => {
    const start = i++;
    while (i < text.length && text[i] !== close && !(close !== '`' && text[i] === '\n')) i += text[i] === '\\' ? 2 : 1;
    out += text.slice(start, ++i);
  };
  while (i < text.length) {
    const two = text.slice(i, i + 2);
    if (two === '//' || two === '/*') {
      const end = two === '//' ? text.indexOf('\n', i) : text.indexOf('*/', i + 2) + 2;
      const stop = end < (two === '//' ? 0 : 2) ? text.length : end;
      out += text.slice(i, stop).replace(/[^\n]/g, ' ');
      i = stop;
    } else if (`'"\``.includes(text[i])) {
      skipQuoted(text[i]);
    } else if (text[i] === '/' && BEFORE_REGEX.test(out.slice(-40))) {
      const start = i++;
      for (let inClass = false; i < text.length && text[i] !== '\n'; i += 1) {
        if (text[i] === '\\') i += 1;
        else if (text[i] === '[') inClass = true;
        else if (text[i] === ']') inClass = false;
        else if (text[i] === '/' && !inClass) break;
      }
      out += text.slice(start, ++i);
    } else {
      out += text[i++];
    }
  }
  return out;
}

/** The import specifiers of a source text that name a page file, each with its line. */
export function importsOf(text) {
  const code = withoutComments(text);
  return foundImports(code).filter(({ specifier }) => /^\.|^\//.test(specifier));
}

/**
 * The path, relative to `root`, an import reaches: a root-absolute one is read from the page's
 * root, the folder above `root`. Only the part before the first wildcard counts, and a wildcard
 * inside the first folder's name leaves the folder unknown (null).
 */
function targetOf(root, file, specifier) {
  const plain = specifier.split('?')[0];
  const wild = plain.search(WILD);
  const fixed = wild < 0 ? plain : plain.slice(0, wild);
  const base = plain.startsWith('/') ? path.dirname(root) : path.dirname(file);
  const reached = path.resolve(base, `.${path.sep}${fixed}`);
  const target = path.relative(root, reached);
  if (wild < 0 || target.startsWith('..')) return target;
  const settled = fixed.endsWith('/') || fixed === '' ? target : path.dirname(target);
  return settled === '.' || settled === '' ? null : target;
}

/** Every import under `root` that runs up or sideways, as "FILE:LINE: ..." lines. */
export function layerFaults(root) {
  const faults = [];
  for (const file of sourceFiles(root)) {
    const own = path.relative(root, file).split(path.sep)[0];
    const ownRank = rankOf(own);
    const where = path.relative(root, file);
    if (ownRank < 0) {
      faults.push(`${where}:1: ${own} is in no layer of the README`);
      continue;
    }
    for (const { specifier, line } of importsOf(readFileSync(file, 'utf8'))) {
      const target = targetOf(root, file, specifier);
      if (target === null) {
        faults.push(`${where}:${line}: imports ${specifier}, which may reach any layer`);
        continue;
      }
      const folder = target.split(path.sep)[0];
      if (folder === own) continue;
      const rank = rankOf(folder);
      if (target.startsWith('..') || rank < 0) {
        faults.push(`${where}:${line}: imports ${specifier}, outside every layer`);
      } else if (rank >= ownRank) {
        faults.push(`${where}:${line}: imports ${specifier}, ${rank > ownRank ? 'a layer above' : 'its own layer'} (${folder})`);
      }
    }
  }
  return faults.sort();
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');
  const faults = layerFaults(root);
  for (const fault of faults) console.log(fault);
  process.exit(faults.length ? 1 : 0);
}
