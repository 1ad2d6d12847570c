// Checks that the page's imports run one way down the layers ui/src/README.md draws: a file
// imports its own folder and the layers below it, never a layer above or a neighbour of its own
// layer. Reads the ES imports (static, re-exports and `import()`) of every source file, resolves
// the relative ones and prints each offending import as FILE:LINE; exits 1 when there is one.
// Test files are left out: a test may mount any piece inside the whole shell.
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

const SOURCE = /\.(js|jsx|mjs)$/;
const IMPORTS = [
  /(?:^|[\s;])(?:import|export)\s[^'";]*?\bfrom\s*['"]([^'"]+)['"]/g,
  /(?:^|[\s;])import\s*['"]([^'"]+)['"]/g,
  /\bimport\(\s*['"]([^'"]+)['"]\s*\)/g,
];

function rankOf(folder) {
  return LAYERS.findIndex((layer) => layer.includes(folder));
}

function sourceFiles(root, dir = root) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((item) => {
    const full = path.join(dir, item.name);
    if (item.isDirectory()) return sourceFiles(root, full);
    return SOURCE.test(item.name) && !/\.test\.m?js$/.test(item.name) ? [full] : [];
  });
}

/** The relative import specifiers of a source text, each with its line. */
export function importsOf(text) {
  const code = text.replace(/\/\*[\s\S]*?\*\//g, (comment) => comment.replace(/[^\n]/g, ' '))
    .replace(/^\s*\/\/.*$/gm, '');
  return IMPORTS.flatMap((pattern) => [...code.matchAll(pattern)].map((match) => ({
    specifier: match[1],
    line: code.slice(0, match.index + match[0].indexOf(match[1])).split('\n').length,
  }))).filter(({ specifier }) => specifier.startsWith('.'));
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
      const target = path.relative(root, path.resolve(path.dirname(file), specifier.split('?')[0]));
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
