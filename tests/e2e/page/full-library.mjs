// The launcher on the benchmarks' full data folder (or one like it with a smaller library), and
// its served page with My library open: for the browser tests and benchmarks that measure what
// the page does with a large library.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { buildDir, guardWaits, startLauncher } from '../harness.mjs';

export const FULL_LIBRARY_GAMES = 500;

/** A launcher serving a full data folder whose library holds `games` entries; `stop` removes it all. */
export async function startFullLibrary(games = FULL_LIBRARY_GAMES, startOptions = {}) {
  const root = await mkdtemp(path.join(os.tmpdir(), 'dorvo-full-library-'));
  const appData = path.join(root, 'appdata');
  const size = games === FULL_LIBRARY_GAMES ? [] : [String(games)];
  execFileSync(path.join(buildDir, 'bench', 'tools', 'full_data_folder'), [appData, ...size]);
  try {
    const launcher = await startLauncher({ appData, ...startOptions });
    return {
      launcher,
      games,
      stop: async () => {
        await launcher.stop();
        await rm(root, { recursive: true, force: true });
      },
    };
  } catch (failure) {
    await rm(root, { recursive: true, force: true });
    throw failure;
  }
}

/** The cards of My library's grid (not the shelves under it). */
export const libraryCards = (page) => page.locator('.shelf-screen > .game-grid > .game-card');

const libraryButton = (page) => page.locator('.main-nav button', { hasText: 'My library' });

/**
 * A page of `library`'s launcher in a context of its own, without motion, with My library open
 * and every game on its grid; `initScript` runs in the page before its own script.
 */
export async function openMyLibrary(browser, library, { initScript } = {}) {
  const context = guardWaits(await browser.newContext({ viewport: { width: 1280, height: 840 }, reducedMotion: 'reduce' }));
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  await page.goto(library.launcher.url);
  // The start-up read is in once the library's badge counts the games.
  await libraryButton(page).locator('b', { hasText: String(library.games) }).waitFor();
  await libraryButton(page).click();
  await libraryCards(page).nth(library.games - 1).waitFor();
  return { context, page };
}
