// Screenshots of the page at the launcher's default and smallest window sizes, for review.
import { describe, test } from 'node:test';
import path from 'node:path';
import { SCREENSHOTS } from './page/browser.mjs';
import { mainHeading, pageSession } from './page/session.mjs';

const session = pageSession();
const { preview, done } = session;

describe('browser preview', () => {
  test('screenshots at the window sizes', async () => {
    for (const [width, height] of [[1280, 840], [900, 640]]) {
      const opened = await preview({ viewport: { width, height }, reducedMotion: 'reduce' });
      const { page } = opened;
      for (const [name, query] of [['home', '?screen=home'], ['discover', '?screen=discover'],
        ['settings', '?screen=settings'], ['game', '?game=zelda64']]) {
        await page.goto(`${session.host.origin}/${query}`);
        await mainHeading(page).waitFor();
        await page.evaluate(() => document.fonts.ready);
        await page.waitForFunction(() => [...document.images].filter((img) => img.loading !== 'lazy').every((img) => img.complete));
        await page.screenshot({ path: path.join(SCREENSHOTS, `preview-${name}-${width}x${height}.png`) });
      }
      await done(opened);
    }
  });
});
