// The page's layout at the launcher's default window (1280×800), at a small one (900×700) and at
// the smallest (900×640): the sidebar's foot ("Settings & storage" and the status) stays in the
// window with few shelves and with many, the shelf list scrolling in the height left to it, and no
// shelf row lies under the foot; the game page's side panel fills the width once it drops under
// the content, a long title keeps clear of the fallback artwork's play mark, and the Friends
// emblem is drawn from the icon set.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { startCommunity } from './community/session.mjs';
import { launcherSession, openLauncherPage, screenshot } from './page/launcher-page.mjs';
import { buildDir } from './harness.mjs';

const SIZES = [{ width: 1280, height: 800 }, { width: 900, height: 700 }];
const LONG_TITLE = 'The Long Forgotten Chronicles of the Lantern Keeper: Definitive Community Edition';

const shelves = launcherSession();
let community;
let custom;
before(async () => {
  community = await startCommunity({ dialogAnswers: [path.join(buildDir, 'test-programs', 'record_launch')] });
  custom = await community.launcher.call('import_executable', { title: LONG_TITLE });
});
after(async () => {
  await community?.stop();
});

const box = (locator) => locator.evaluate((node) => {
  const { x, y, width, height } = node.getBoundingClientRect();
  return { x, y, width, height, right: x + width, bottom: y + height };
});
const overlaps = (a, b) => a.x < b.right && b.x < a.right && a.y < b.bottom && b.y < a.bottom;

/**
 * Whether each of `locator`'s nodes is the topmost thing at its centre, inside the window; with
 * `scrolled`, once each is scrolled into its scrollers' view as the keyboard's focus would.
 */
const uncovered = (locator, { scrolled = false } = {}) => locator.evaluateAll((nodes, scroll) => nodes.map((node) => {
  if (scroll) node.scrollIntoView({ block: 'nearest' });
  const { x, y, width, height } = node.getBoundingClientRect();
  const hit = document.elementFromPoint(x + width / 2, y + height / 2);
  return Boolean(hit && node.contains(hit));
}), scrolled);

// The shelf list takes the height the sidebar leaves it, so its foot stays in the window at rest
// while the list scrolls; every row still scrolls into view uncovered.
test('"Settings & storage" and the status stay in the window at rest, and every shelf row scrolls into view', async () => {
  const { launcher } = await shelves.seeded();
  const opened = await openLauncherPage(shelves.browser, launcher);
  const { page } = opened;
  const settings = page.getByRole('button', { name: 'Settings & storage' });
  const rows = page.locator('.collection-nav button');
  const seen = {};
  const expected = {};
  let made = 0;
  for (const count of [2, 5, 6, 40]) {
    for (; made < count; made += 1) {
      await launcher.call('save_collection', { id: null, name: `Shelf ${made + 1}`, color: 'violet', rules: null });
    }
    await opened.goto('');
    await rows.filter({ hasText: `Shelf ${count}` }).waitFor();
    for (const size of [...SIZES, { width: 900, height: 640 }]) {
      await page.setViewportSize(size);
      await page.evaluate(() => document.querySelectorAll('.sidebar, .collection-nav').forEach((node) => node.scrollTo(0, 0)));
      await screenshot(page, `layout-sidebar-${count}-shelves`);
      const [settingsShown] = await uncovered(settings);
      const [statusShown] = await uncovered(page.locator('.local-status'));
      const reached = await uncovered(rows, { scrolled: true });
      const where = `${count} shelves at ${size.width}×${size.height}`;
      assert.equal(reached.length, count + 1, where);
      seen[where] = { settingsShown, statusShown, hiddenRows: reached.flatMap((ok, row) => (ok ? [] : [row])) };
      expected[where] = { settingsShown: true, statusShown: true, hiddenRows: [] };
    }
  }
  assert.deepEqual(seen, expected);
  await opened.close();
});

test('the game page keeps its side panel full width when stacked and its title clear of the play mark', async () => {
  const { page, close } = await community.openPage('screen=library');
  await page.locator('.card-name', { hasText: custom.title }).click();
  await page.getByRole('heading', { name: LONG_TITLE }).waitFor();
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await screenshot(page, 'layout-game');
    const content = await box(page.locator('.detail-content'));
    const side = await box(page.locator('.game-sidebar'));
    if (side.y >= content.bottom) {
      assert.ok(Math.abs(side.width - content.width) <= 1, `the stacked panel is ${side.width} px of ${content.width}`);
    } else {
      assert.ok(side.x >= content.right, 'the panel beside the content overlaps it');
    }
    const title = await box(page.locator('.detail-heading h1'));
    const play = await box(page.locator('.detail-hero > .custom-art svg'));
    assert.equal(overlaps(title, play), false, `the title runs over the play mark at ${size.width}×${size.height}`);
  }
  await page.setViewportSize(SIZES[0]);
  assert.equal((await box(page.locator('.game-sidebar'))).width < 300, true, 'the panel stands beside the content at 1280×800');
  await close();
});

test('the Friends emblem is an icon, not a character the page fonts lack', async () => {
  await community.disconnect();
  const { page, close } = await community.openPage('screen=friends');
  await page.getByRole('heading', { name: 'Your friends belong here.' }).waitFor();
  const emblem = page.locator('.friend-emblem');
  assert.equal(await emblem.textContent(), '');
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await screenshot(page, 'layout-friends-empty');
    const icon = await box(emblem.locator('svg'));
    assert.ok(icon.width >= 20 && icon.height >= 20, 'the emblem draws no icon');
  }
  await close();
});
