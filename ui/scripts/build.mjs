// Builds the complete page: brand files, artwork and fonts into a staging folder that Vite
// copies as its public folder, then the script modules and style sheets.
// Usage: npm run build -- --outDir DIR
import fs from 'node:fs/promises';
import path from 'node:path';
import { build } from 'vite';
import { buildBrand } from './brand.mjs';
import { buildArtwork } from './artwork.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const UI = path.resolve(here, '..');

function outDirFromArgs(args) {
  for (let i = 0; i < args.length; i += 1) {
    if (args[i] === '--outDir' && args[i + 1]) return path.resolve(args[i + 1]);
    if (args[i].startsWith('--outDir=')) return path.resolve(args[i].slice('--outDir='.length));
  }
  return path.join(UI, 'dist');
}

const started = Date.now();
const outDir = outDirFromArgs(process.argv.slice(2));
const staging = path.join(UI, 'node_modules/.cache', `dorvo-public-${process.pid}`);
await fs.rm(staging, { recursive: true, force: true });
try {
  const [brandFiles, pictures] = await Promise.all([buildBrand(staging), buildArtwork(staging)]);
  await build({
    root: UI,
    configFile: path.join(UI, 'vite.config.js'),
    publicDir: staging,
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
  });
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`page built in ${outDir}: ${brandFiles} brand files, ${pictures} pictures, ${seconds} s`);
} finally {
  await fs.rm(staging, { recursive: true, force: true });
}
