// Debian's Chromium through playwright-core, with every request outside the page's own origin
// recorded and refused.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { guardWaits } from '../harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
export const REPO = path.resolve(here, '../../..');
// playwright-core is a development package of the page project.
const { chromium } = createRequire(path.join(REPO, 'ui/package.json'))('playwright-core');
export const BUILD = path.resolve(process.env.DORVO_BUILD_DIR || path.join(REPO, 'build'));
export const DIST = path.resolve(process.env.DORVO_PAGE_DIST || path.join(BUILD, 'ui-dist'));
export const SCREENSHOTS = path.join(BUILD, 'screenshots');

export function assertPageBuilt() {
  if (!fs.existsSync(path.join(DIST, 'index.html'))) {
    throw new Error(`No built page in ${DIST}: run the build (make build) first`);
  }
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run'],
  });
}

/** A page whose requests are logged; anything not sent to `origin` is aborted and kept in `foreign`. */
export async function openPage(browser, origin, options = {}) {
  const context = guardWaits(await browser.newContext({ viewport: { width: 1280, height: 840 }, ...options }));
  const log = { requests: [], foreign: [], errors: [] };
  await context.route('**/*', (route) => {
    const url = route.request().url();
    log.requests.push(url);
    if (url.startsWith(`${origin}/`) || url.startsWith('data:')) return route.continue();
    log.foreign.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => log.errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') log.errors.push(message.text());
  });
  return { context, page, log };
}
