// Checks that the page's imports run one way down the layers ui/src/README.md draws: a file
// imports its own folder and the layers below it, never a layer above or a neighbour of its own
// layer; and that no circle runs between the folders inside a layer. Reads the ES imports
// (static, re-exports, `import()` with a plain or template string and `import.meta.glob`) of
// every source file, resolves the relative ones and those from the page's root (`/src/...`), and
// prints each offending import as FILE:LINE; exits 1 when there is one. A template's `${...}` and
// a glob's wildcards stand for any name: the part before them must still settle the folder. Test
// files are left out of the layers, since a test may mount any piece inside the whole shell, but
// a test that reaches into a sibling folder of its own joins the circles as its code would.
import { readdirSync, readFileSync, statSync } from 'node:fs';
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

function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((item) => {
    const full = path.join(dir, item.name);
    if (item.isDirectory()) return sourceFiles(full);
    return SOURCE.test(item.name) ? [full] : [];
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
 * Where, relative to `root`, an import reaches: the path it names, or with a wildcard the folder
 * the part before it settles. A root-absolute one is read from the page's root, the folder above
 * `root`. A wildcard inside the first folder's name leaves the folder unknown (null).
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
  return settled === '.' || settled === '' ? null : settled;
}

/** Every source file under `root` with its path from `root` and its page imports. */
function readTree(root) {
  return sourceFiles(root).map((file) => {
    const where = path.relative(root, file);
    const imports = importsOf(readFileSync(file, 'utf8'))
      .map((found) => ({ ...found, target: targetOf(root, file, found.specifier) }));
    return { where, test: TEST.test(file), imports };
  });
}

/** Every import of the tree's code that runs up or sideways, as "FILE:LINE: ..." lines. */
function upwardFaults(files) {
  const faults = [];
  for (const { where, test, imports } of files) {
    if (test) continue;
    const own = where.split(path.sep)[0];
    const ownRank = rankOf(own);
    if (ownRank < 0) {
      faults.push(`${where}:1: ${own} is in no layer of the README`);
      continue;
    }
    for (const { specifier, line, target } of imports) {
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
  return faults;
}

/**
 * The two parts an import joins, `[from, to]`: inside the deepest folder that holds both the
 * importing file and what it reaches, each side's subfolder or file directly in that folder. Null
 * when the import crosses layers (the layer rule's business), leaves the page, or may reach any
 * part of that folder.
 */
function partsJoined(where, target) {
  if (target === null || target.startsWith('..')) return null;
  const from = where.split(path.sep);
  const to = target.split(path.sep);
  let shared = 0;
  while (shared < from.length - 1 && shared < to.length && from[shared] === to[shared]) shared += 1;
  if (shared === 0 || shared === to.length) return null;
  const part = (segments) => segments.slice(0, shared + 1).join(path.sep);
  return [part(from), part(to)];
}

/** The groups of nodes that reach each other (Tarjan), each group in the order it was found. */
function stronglyConnected(edges) {
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const groups = [];
  const visit = (node) => {
    index.set(node, index.size);
    low.set(node, index.get(node));
    stack.push(node);
    onStack.add(node);
    for (const next of edges.get(node)?.keys() ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node), low.get(next)));
      } else if (onStack.has(next)) {
        low.set(node, Math.min(low.get(node), index.get(next)));
      }
    }
    if (low.get(node) !== index.get(node)) return;
    const group = [];
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      group.push(member);
    } while (member !== node);
    groups.push(group);
  };
  for (const node of [...edges.keys()].sort()) if (!index.has(node)) visit(node);
  return groups;
}

/** The shortest way from `start` to `goal` that stays inside `group`, both ends included. */
function shortestWay(edges, group, start, goal) {
  const cameFrom = new Map([[start, null]]);
  const queue = [start];
  while (queue.length) {
    const node = queue.shift();
    if (node === goal) break;
    for (const next of [...(edges.get(node)?.keys() ?? [])].sort()) {
      if (group.has(next) && !cameFrom.has(next)) {
        cameFrom.set(next, node);
        queue.push(next);
      }
    }
  }
  const way = [];
  for (let node = goal; node !== null; node = cameFrom.get(node)) way.unshift(node);
  return way;
}

/**
 * Every import that takes part in a circle between folders, as "FILE:LINE: ..." lines. Inside a
 * folder, each subfolder (with all below it) and each file directly in it is one part; a circle
 * is a round of imports between such parts that passes through a subfolder. Files of one folder
 * may import each other in a round: that is no circle between folders. A test counts where it
 * reaches from its folder into a sibling folder; mounting the file beside its folder that uses it
 * (a page over its parts) or the whole shell is what tests are for.
 */
function circleFaults(root, files) {
  const isFolder = (part) => {
    try {
      return statSync(path.join(root, part)).isDirectory();
    } catch {
      return false;
    }
  };
  const edges = new Map();
  for (const { where, test, imports } of files) {
    for (const found of imports) {
      const joined = partsJoined(where, found.target);
      if (joined === null || (test && !joined.every(isFolder))) continue;
      const [from, to] = joined;
      if (!edges.has(from)) edges.set(from, new Map());
      if (!edges.get(from).has(to)) edges.get(from).set(to, []);
      edges.get(from).get(to).push({ where, ...found });
    }
  }
  const faults = [];
  for (const members of stronglyConnected(edges)) {
    if (members.length < 2 || !members.some(isFolder)) continue;
    const group = new Set(members);
    for (const from of members) {
      for (const [to, imports] of edges.get(from) ?? []) {
        if (!group.has(to)) continue;
        const round = [from, ...shortestWay(edges, group, to, from)].join(' -> ');
        for (const { where, line, specifier } of imports) {
          faults.push(`${where}:${line}: imports ${specifier}, a circle between folders (${round})`);
        }
      }
    }
  }
  return faults;
}

/** Every import under `root` that runs up or sideways or closes a circle, as "FILE:LINE: ..." lines. */
export function layerFaults(root) {
  const files = readTree(root);
  return [...upwardFaults(files), ...circleFaults(root, files)].sort();
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');
  const faults = layerFaults(root);
  for (const fault of faults) console.log(fault);
  process.exit(faults.length ? 1 : 0);
}
