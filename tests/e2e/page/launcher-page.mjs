// The real launcher's page in Chromium with a data folder seeded by the test: every request
// outside the launcher's origin is refused and recorded, and so is every page error (openPage).
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { isRefusedPictureFetch, launchBrowser, settledScreenshot, startLauncher } from '../harness.mjs';
import { SCREENSHOTS, openPage } from './browser.mjs';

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

/**
 * One browser for a test file and launchers on seeded data folders, all ended after the file:
 * `session.browser`, `await session.seeded(documents, startOptions)` giving { folder, launcher },
 * and `session.onEnd(cleanup)` for what a test starts itself (run last first).
 */
export function launcherSession() {
  const cleanups = [];
  const session = {
    browser: null,
    onEnd: (cleanup) => cleanups.push(cleanup),
    async seeded(documents = {}, options = {}) {
      const folder = await seededAppData(documents);
      cleanups.push(folder.remove);
      const launcher = await startLauncher({ appData: folder.appData, ...options });
      cleanups.push(() => launcher.stop());
      return { folder, launcher };
    },
  };
  before(async () => {
    session.browser = await launchBrowser();
  });
  after(async () => {
    for (const cleanup of cleanups.reverse()) await cleanup();
    await session.browser?.close();
  });
  return session;
}

/** Online, no start-up check: the page contacts nothing on its own. */
export const ONLINE_PREFERENCES = { version: 1, settings: { offline: false, checkUpdatesOnStart: false } };

/**
 * A page of `launcher` at `query` (for example "screen=news"). A refused command shows in the
 * console as a failed resource; `close(refused)` names the commands a test expects the core to
 * refuse, and every other console error or page error fails the test.
 */
export async function openLauncherPage(browser, launcher, { query = '', viewport = { width: 1280, height: 840 } } = {}) {
  const { context, page, log } = await openPage(browser, launcher.origin, { viewport, reducedMotion: 'reduce' });
  const consoleErrors = [];
  page.on('console', (message) => {
    if (message.type() !== 'error' || isRefusedPictureFetch(message.text())) return;
    const command = /\/ipc\/([a-z_]+)$/.exec(message.location()?.url || '')?.[1];
    consoleErrors.push(command ? { command } : { text: message.text() });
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
    async close(refused = []) {
      await context.close();
      assert.deepEqual(log.foreign, [], 'the page sent requests outside its own origin');
      const unexpected = consoleErrors.filter((e) => !(e.command && refused.includes(e.command)));
      const pageErrors = log.errors.filter((text) => !text.startsWith('Failed to load resource') && !isRefusedPictureFetch(text));
      assert.deepEqual([...unexpected, ...pageErrors], [], 'the page reported errors');
    },
  };
}

/** A settled screenshot of the current view, named after `name` and the window size. */
export async function screenshot(page, name) {
  await mkdir(SCREENSHOTS, { recursive: true });
  const { width, height } = page.viewportSize();
  await settledScreenshot(page, path.join(SCREENSHOTS, `${name}-${width}x${height}.png`));
}

export const WINDOW_SIZES = [
  { width: 1280, height: 840 },
  { width: 900, height: 640 },
];

export { startLauncher };
