// The real launcher's page in Chromium with a data folder seeded by the test: every request
// outside the launcher's origin is refused and recorded, and so is every page error.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { startLauncher } from '../harness.mjs';
import { SCREENSHOTS } from './browser.mjs';

export const DATA_FOLDER_NAME = 'com.marrowvista.launcher.testers';

/** A scratch folder with an APPDATA whose data folder holds `documents` (file name → JSON value or text). */
export async function seededAppData(documents = {}) {
  const root = await mkdtemp(path.join(os.tmpdir(), 'dorvo-page-e2e-'));
  const appData = path.join(root, 'appdata');
  const data = path.join(appData, DATA_FOLDER_NAME);
  await mkdir(data, { recursive: true });
  for (const [name, value] of Object.entries(documents)) {
    await writeFile(path.join(data, name), typeof value === 'string' ? value : JSON.stringify(value));
  }
  return { root, appData, data, remove: () => rm(root, { recursive: true, force: true }) };
}

/** Online, no start-up check: the page contacts nothing on its own. */
export const ONLINE_PREFERENCES = { version: 1, settings: { offline: false, checkUpdatesOnStart: false } };

/** A page of `launcher` at `query` (for example "screen=news"). */
export async function openLauncherPage(browser, launcher, { query = '', viewport = { width: 1280, height: 840 } } = {}) {
  const context = await browser.newContext({ viewport, reducedMotion: 'reduce' });
  const log = { foreign: [], errors: [] };
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(`${launcher.origin}/`) || url.startsWith('data:')) return route.continue();
    log.foreign.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => log.errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') log.errors.push(message.text());
  });
  const goto = async (q) => {
    await page.goto(`${launcher.url}${q ? `&${q}` : ''}`);
    await page.locator('main h1').first().waitFor();
  };
  await goto(query);
  return {
    page,
    context,
    log,
    goto,
    async close() {
      await context.close();
      assert.deepEqual(log.foreign, [], 'the page sent requests outside its own origin');
      assert.deepEqual(log.errors, [], 'the page reported errors');
    },
  };
}

/** A screenshot of the current view, once fonts and eager pictures are in. */
export async function screenshot(page, name) {
  await mkdir(SCREENSHOTS, { recursive: true });
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() => [...document.images].filter((img) => img.loading !== 'lazy').every((img) => img.complete));
  const { width, height } = page.viewportSize();
  await page.screenshot({ path: path.join(SCREENSHOTS, `${name}-${width}x${height}.png`) });
}

export const WINDOW_SIZES = [
  { width: 1280, height: 840 },
  { width: 900, height: 640 },
];

export { startLauncher };
