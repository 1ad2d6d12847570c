// Draws and encodes every game picture that the page's data names: each catalogue card at 640,
// each scene at 960, a 320 card for every game that also has a scene, and the community
// project cards when that table is present.
import fs from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { drawArtwork } from './artwork-drawing.mjs';
import { svgToWebp } from './raster.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const UI = path.resolve(here, '..');
const GENERATED = path.join(UI, 'src/generated');
const NAME = /^artwork\/([a-z0-9]+(?:-[a-z0-9]+)*)-(card|scene)-v2-([0-9a-f]{12})-(320|640|960)\.webp$/;

async function optionalModule(file) {
  try {
    await fs.access(file);
  } catch {
    return null;
  }
  return import(pathToFileURL(file).href);
}

/** The list of pictures {file, slug, role, id, width, game} named by the generated data. */
export async function artworkList() {
  const catalogue = await optionalModule(path.join(GENERATED, 'catalogue.js'));
  if (!catalogue) throw new Error('ui/src/generated/catalogue.js is missing: build the project with CMake first');
  const community = await optionalModule(path.join(GENERATED, 'community-catalogue.js'));
  const pictures = new Map();
  const add = (relative, game) => {
    if (!relative) return;
    const match = NAME.exec(relative);
    if (!match) throw new Error(`Artwork name ${relative} does not follow the artwork naming scheme`);
    const [, slug, role, id, width] = match;
    if (!pictures.has(relative)) pictures.set(relative, { file: relative, slug, role, id, width: Number(width), game });
  };
  for (const game of catalogue.CATALOGUE) {
    add(game.image, game);
    add(game.hero, game);
    if (game.hero && game.image) add(game.image.replace(/-640\.webp$/, '-320.webp'), game);
  }
  if (community?.PROJECT_ARTWORK) {
    const records = new Map((community.COMMUNITY_CATALOGUE || []).map((record) => [record.id, record]));
    for (const [id, relative] of Object.entries(community.PROJECT_ARTWORK)) add(relative, records.get(id) || { id });
  }
  return [...pictures.values()];
}

export async function buildArtwork(out) {
  const list = await artworkList();
  await fs.mkdir(path.join(out, 'artwork'), { recursive: true });
  await fs.copyFile(path.join(UI, 'src/brand/artwork/collectible-placeholder.svg'), path.join(out, 'artwork/collectible-placeholder.svg'));
  await Promise.all(
    list.map(async (picture) => {
      const { game } = picture;
      const svg = drawArtwork({
        slug: picture.slug,
        genre: game.genre,
        original: game.original,
        color: game.color,
        variant: `${picture.role}-${picture.id}`,
      });
      const height = (picture.width * 9) / 16;
      const bytes = await svgToWebp(svg, picture.width, height, picture.width >= 960 ? 80 : 82);
      await fs.writeFile(path.join(out, picture.file), bytes);
    }),
  );
  return list.length;
}
