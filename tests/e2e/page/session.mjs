// One browser and one page host per test file, with the shared checks: no request leaves the
// page's origin and the page reports no error.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import { startPageHost } from './static-host.mjs';
import { DIST, SCREENSHOTS, assertPageBuilt, launch, openPage } from './browser.mjs';

export const mainHeading = (page) => page.locator('main h1').first();
export const navButton = (page, label) =>
  page.locator('.main-nav button').filter({ has: page.locator(`span:text-is("${label}")`) });

export function pageSession() {
  const session = { browser: null, host: null, foreign: [] };
  before(async () => {
    assertPageBuilt();
    await fs.mkdir(SCREENSHOTS, { recursive: true });
    session.browser = await launch();
    session.host = await startPageHost({ dist: DIST });
  });
  after(async () => {
    await session.browser?.close();
    await session.host?.close();
    assert.deepEqual(session.foreign, [], 'the page sent requests outside its own origin');
  });

  /** A browser-preview page (no host); `seed` fills local storage before the page runs. */
  session.preview = async (options, seed) => {
    const opened = await openPage(session.browser, session.host.origin, options);
    if (seed) {
      await opened.page.addInitScript((records) => {
        for (const [key, value] of Object.entries(records)) localStorage.setItem(key, JSON.stringify(value));
      }, seed);
    }
    return opened;
  };

  session.done = async ({ context, log }) => {
    session.foreign.push(...log.foreign);
    assert.deepEqual(log.errors, [], 'the page reported errors (a policy refusal shows up here too)');
    await context.close();
  };
  return session;
}
