// Builds the brand folder, the root images and robots.txt from the hand-drawn sources in
// ui/brand/: colourways and lockups of the logo, icons, the mascot's app icon, patterns,
// social images and the rasters of each.
import fs from 'node:fs/promises';
import path from 'node:path';
import { createRequire } from 'node:module';
import { icoFromPngs, svgToPng } from './raster.mjs';
import { BRAND_FONTS, fontPackagePath } from './brandFonts.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const UI = path.resolve(here, '..');
const SOURCE = path.join(UI, 'src/brand/source');
const require = createRequire(import.meta.url);

const C = {
  ink: '#17242A', orange: '#FF784F', cream: '#FFF7E8', mint: '#BDEBD7', butter: '#F5D36B',
  night: '#101C22', surface: '#1B2A31', white: '#FFFFFF', black: '#000000',
};
const COLOURWAYS = {
  black: [C.black, C.black],
  cream: [C.cream, C.cream],
  ink: [C.ink, C.ink],
  orange: [C.orange, C.orange],
  primary: [C.orange, C.ink],
  reverse: [C.orange, C.cream],
  white: [C.white, C.white],
};

const read = (name) => fs.readFile(path.join(SOURCE, name), 'utf8');
const inner = (svg) => svg.replace(/^[\s\S]*?<svg[^>]*>/, '').replace(/<\/svg>\s*$/, '').replace(/<title>[^<]*<\/title>/, '').trim();
const paint = (svg, symbol, letters) => svg.replaceAll('{{symbol}}', symbol).replaceAll('{{letters}}', letters);
const doc = (width, height, body, title = 'Dorvo') =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" fill="none" role="img" aria-label="${title}">\n  <title>${title}</title>\n  ${body}\n</svg>\n`;

export async function buildBrand(out) {
  const files = new Map(); // relative path → bytes or text
  const symbol = await read('symbol.svg');
  const wordmark = await read('wordmark.svg');
  const mascot = await fs.readFile(path.join(UI, 'src/brand/dorvo/mascot/tev-mascot.svg'), 'utf8');
  const mascotBody = inner(mascot).replace(/<style>[^<]*<\/style>/, '').trim();
  const mascotStyle = '<style>.tev-happy-eyes,.tev-sleep-eyes,.tev-cheer,.tev-spark{opacity:0}</style>';
  const logos = 'brand/dorvo/logos/svg';

  // Logos: four shapes in seven colourways. Shapes whose colours coincide are byte-identical.
  for (const [way, [sym, let_]] of Object.entries(COLOURWAYS)) {
    const s = inner(paint(symbol, sym, let_));
    const w = inner(paint(wordmark, sym, let_));
    files.set(`${logos}/dorvo-symbol-${way}.svg`, doc(256, 256, s));
    files.set(`${logos}/dorvo-wordmark-${way}.svg`, doc(293, 130, w));
    files.set(`${logos}/dorvo-logo-${way}.svg`, doc(431, 136,
      `<g transform="translate(0 0) scale(.53125)">${s}</g>\n  <g transform="translate(138 3)">${w}</g>`));
    files.set(`${logos}/dorvo-stacked-${way}.svg`, doc(450, 455,
      `<g transform="translate(97 0)">${s}</g>\n  <g transform="translate(40 281) scale(1.266)">${w}</g>`));
  }
  files.set(`${logos}/dorvo-symbol-motion.svg`, doc(256, 256,
    `<style>.hop{animation:hop 420ms cubic-bezier(.2,.8,.2,1) 1 both;transform-box:view-box;transform-origin:128px 230px}@keyframes hop{0%,100%{transform:none}45%{transform:translateY(-6px)}}@media (prefers-reduced-motion:reduce){.hop{animation:none}}</style>\n  <g class="hop">${inner(paint(symbol, C.orange, C.orange))}</g>`));

  // Icons: the orange symbol on an ink square.
  const icon = doc(64, 64, `<rect width="64" height="64" rx="14" fill="${C.ink}"/>\n  <g transform="translate(8 8) scale(.1875)">${inner(paint(symbol, C.orange, C.orange))}</g>`);
  files.set('brand/dorvo/icons/favicon.svg', icon);
  const iconPng = (size) => svgToPng(icon, size, size);
  files.set('brand/dorvo/icons/favicon-16.png', iconPng(16));
  files.set('brand/dorvo/icons/favicon-32.png', iconPng(32));
  files.set('brand/dorvo/icons/apple-touch-icon.png', iconPng(180));
  for (const size of [32, 64, 128, 256, 512]) files.set(`brand/dorvo/icons/dorvo-app-icon-${size}.png`, iconPng(size));
  files.set('brand/dorvo/icons/favicon.ico', Promise.all([16, 32, 48].map(async (size) => ({ size, png: await iconPng(size) }))).then(icoFromPngs));
  files.set('brand/dorvo/icons/dorvo-windows.ico',
    Promise.all([16, 24, 32, 48, 64, 128, 256].map(async (size) => ({ size, png: await iconPng(size) }))).then(icoFromPngs));

  // Mascot family.
  files.set('brand/dorvo/mascot/tev-mascot.svg', mascot);
  const appIcon = doc(512, 512,
    `${mascotStyle}\n  <rect width="512" height="512" rx="104" fill="${C.night}"/>\n  <g transform="translate(48 40) scale(3.25)">${mascotBody}</g>`, 'Dorvo');
  files.set('brand/dorvo/mascot/tev-app-icon.svg', appIcon);
  for (const size of [16, 32, 64, 128, 180, 256, 512, 1024]) files.set(`brand/dorvo/mascot/tev-app-icon-${size}.png`, svgToPng(appIcon, size, size));
  files.set('brand/dorvo/mascot/tev-windows.ico',
    Promise.all([16, 32, 64, 128, 256].map(async (size) => ({ size, png: await svgToPng(appIcon, size, size) }))).then(icoFromPngs));
  const reverseWordmark = inner(paint(wordmark, C.orange, C.cream));
  const mascotLogo = doc(431, 136,
    `${mascotStyle}\n  <g transform="translate(0 0) scale(1.0625)">${mascotBody}</g>\n  <g transform="translate(138 3)">${reverseWordmark}</g>`);
  files.set('brand/dorvo/mascot/dorvo-mascot-logo.svg', mascotLogo);
  const ogMascot = doc(1200, 630, `${mascotStyle}
  <rect width="1200" height="630" fill="${C.night}"/>
  <circle cx="1040" cy="90" r="220" fill="${C.surface}"/>
  <path d="M0 520c180-70 360-70 540 0s360 70 660 0v110H0Z" fill="${C.ink}"/>
  <path d="M90 560c120-40 240-40 360 0" stroke="${C.mint}" stroke-width="10" stroke-linecap="round" opacity=".5"/>
  <g transform="translate(110 120) scale(3)">${mascotBody}</g>
  <g transform="translate(560 210) scale(1.9)">${reverseWordmark}</g>
  <path d="M566 480h420" stroke="${C.orange}" stroke-width="12" stroke-linecap="round"/>`);
  files.set('brand/dorvo/mascot/dorvo-open-graph-mascot.svg', ogMascot);
  files.set('brand/dorvo/mascot/dorvo-open-graph-mascot.png', svgToPng(ogMascot, 1200, 630));

  // Illustration: the symbol with Tev's face inside a mint orbit.
  files.set('brand/dorvo/illustration/tev-buddy-vector.svg', doc(400, 360, `
  <ellipse cx="200" cy="190" rx="178" ry="62" stroke="${C.mint}" stroke-width="8" transform="rotate(-14 200 190)"/>
  <g transform="translate(72 40) scale(1.05)">${inner(paint(symbol, C.orange, C.orange))}</g>
  <circle cx="202" cy="202" r="30" fill="${C.cream}"/>
  <g fill="${C.ink}"><ellipse cx="191" cy="197" rx="4.5" ry="6"/><ellipse cx="213" cy="197" rx="4.5" ry="6"/></g>
  <path d="M195 209c4 4 10 4 14 0" stroke="${C.ink}" stroke-width="4" stroke-linecap="round"/>
  <ellipse cx="200" cy="190" rx="178" ry="62" stroke="${C.mint}" stroke-width="8" stroke-dasharray="0 300 280 600" transform="rotate(-14 200 190)"/>
  <path d="m330 70 5 12 12 5-12 5-5 12-5-12-12-5 12-5Z" fill="${C.butter}"/>`, 'Tev and the Dorvo symbol'));

  // Patterns.
  const swoop = doc(300, 90, `<path d="M14 66C70 14 130 14 150 45s80 31 136-21" stroke="${C.mint}" stroke-width="12" stroke-linecap="round"/>`);
  const ticks = doc(90, 90, `<path d="M26 62 40 28M52 62l14-34" stroke="${C.butter}" stroke-width="11" stroke-linecap="round"/>`);
  const repeat = (ground, marks, accent) => {
    let body = `<rect width="1200" height="800" fill="${ground}"/>`;
    for (let y = 0; y < 8; y += 1) {
      for (let x = 0; x < 12; x += 1) {
        const cx = x * 100 + (y % 2 ? 50 : 0) + 50;
        const cy = y * 100 + 50;
        const k = (x * 7 + y * 3) % 5;
        if (k === 0) body += `<circle cx="${cx}" cy="${cy}" r="14" stroke="${accent}" stroke-width="9"/>`;
        else if (k === 2) body += `<path d="M${cx - 16} ${cy + 8}c8-14 24-14 32 0" stroke="${marks}" stroke-width="9" stroke-linecap="round"/>`;
        else if (k === 4) body += `<path d="M${cx - 8} ${cy + 12}l6-24m10 24 6-24" stroke="${marks}" stroke-width="7" stroke-linecap="round"/>`;
      }
    }
    return doc(1200, 800, body);
  };
  const patterns = {
    'bounce-swoop': [swoop, 300, 90],
    'bounce-ticks': [ticks, 90, 90],
    'dorvo-repeat-dark': [repeat(C.ink, C.surface, C.orange), 1200, 800],
    'dorvo-repeat-light': [repeat(C.cream, C.mint, C.orange), 1200, 800],
  };
  for (const [name, [svg, w, h]] of Object.entries(patterns)) {
    files.set(`brand/dorvo/patterns/${name}.svg`, svg);
    files.set(`brand/dorvo/patterns/${name}.png`, svgToPng(svg, w, h));
  }

  // Social image.
  const og = doc(1200, 630, `
  <rect width="1200" height="630" fill="${C.night}"/>
  <g opacity=".55">${inner(patterns['dorvo-repeat-dark'][0]).replace(/<title>[^<]*<\/title>/, '')}</g>
  <rect x="120" y="150" width="960" height="330" rx="40" fill="${C.night}" opacity=".92"/>
  <g transform="translate(210 180) scale(1.05)">${inner(paint(symbol, C.orange, C.orange))}</g>
  <g transform="translate(500 230) scale(1.75)">${reverseWordmark}</g>`);
  files.set('brand/dorvo/social/dorvo-open-graph.png', svgToPng(og, 1200, 630));

  // Root files.
  files.set('icon.svg', appIcon);
  files.set('wordmark.svg', mascotLogo);
  files.set('robots.txt', 'User-agent: *\nAllow: /\n');
  files.set('brand/dorvo/tokens/dorvo-tokens.json', await fs.readFile(path.join(UI, 'src/brand/dorvo/tokens/dorvo-tokens.json')));

  // Fonts from the @fontsource packages (OFL): the Latin subsets and the extended sets.
  const licence = (pkg) => fs.readFile(path.join(path.dirname(require.resolve(`@fontsource-variable/${pkg}/package.json`)), 'LICENSE'));
  for (const [name, pkg, file] of BRAND_FONTS) {
    files.set(`brand/dorvo/fonts/${name}`, fs.readFile(require.resolve(fontPackagePath(pkg, file))));
  }
  files.set('brand/dorvo/fonts/Manrope-OFL.txt', licence('manrope'));
  files.set('brand/dorvo/fonts/Outfit-OFL.txt', licence('outfit'));
  files.set('brand/dorvo/fonts/Fredoka-OFL.txt', licence('fredoka'));
  files.set('brand/dorvo/fonts/SOURCES.txt', await fs.readFile(path.join(UI, 'src/brand/dorvo/fonts/SOURCES.txt')));

  await Promise.all(
    [...files].map(async ([relative, value]) => {
      const target = path.join(out, relative);
      await fs.mkdir(path.dirname(target), { recursive: true });
      await fs.writeFile(target, await value);
    }),
  );
  return files.size;
}
