// The page's layout at the launcher's default window (1280×800) and at a small one (900×700): the
// sidebar's shelves and status stay reachable without a cramped inner scroller, no shelf row lies
// under the sidebar's foot at the smallest window (900×640) or with the most shelves, the game page's
// side panel fills the width once it drops under the content, a long title keeps clear of the
// fallback artwork's play mark, and the Friends emblem is drawn from the icon set.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { startCommunity } from './community/session.mjs';
import { screenshot } from './page/launcher-page.mjs';
import { buildDir } from './harness.mjs';

const SIZES = [{ width: 1280, height: 800 }, { width: 900, height: 700 }];
const SHELVES = [['Weekend co-op', 'blue'], ['Speedrun practice', 'amber'], ['Childhood favourites', 'rose']];
const LONG_TITLE = 'The Long Forgotten Chronicles of the Lantern Keeper: Definitive Community Edition';

let community;
let custom;
before(async () => {
  community = await startCommunity({ dialogAnswers: [path.join(buildDir, 'test-programs', 'record_launch')] });
  for (const [name, color] of SHELVES) await community.launcher.call('save_collection', { id: null, name, color, rules: null });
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

test('the sidebar shows every shelf and the status at both sizes, scrolling as a whole where it must', async () => {
  const { page, close } = await community.openPage('');
  const sidebar = page.locator('.sidebar');
  const shelves = page.locator('.collection-nav button');
  await page.locator('main h1').first().waitFor();
  await shelves.filter({ hasText: SHELVES.at(-1)[0] }).waitFor();
  for (const size of SIZES) {
    await page.setViewportSize(size);
    await sidebar.evaluate((node) => node.scrollTo(0, 0));
    await screenshot(page, 'layout-sidebar');
    const nav = await page.locator('.collection-nav').evaluate((node) => [node.scrollHeight, node.clientHeight]);
    assert.ok(nav[0] <= nav[1] + 1, `the shelves scroll inside the sidebar at ${size.width}×${size.height}`);
    // The default window holds the whole sidebar; a smaller one shows its foot once scrolled.
    if (size.height >= 800) {
      assert.deepEqual(await uncovered(shelves), [true, true, true, true]);
      assert.deepEqual(await uncovered(page.locator('.local-status')), [true]);
    }
    await sidebar.evaluate((node) => node.scrollTo(0, node.scrollHeight));
    const status = await box(page.locator('.local-status'));
    assert.ok(status.y >= 0 && status.bottom <= size.height, `the status is off the window at ${size.width}×${size.height}`);
    assert.deepEqual(await uncovered(shelves), [true, true, true, true], `a shelf stays hidden at ${size.width}×${size.height}`);
    assert.deepEqual(await uncovered(page.locator('.local-status')), [true]);
  }
  await close();
});

test('every shelf row scrolls into view uncovered, at the smallest window and with the most shelves', async () => {
  const { page, close } = await community.openPage('');
  const shelves = page.locator('.collection-nav button');
  const covered = {};
  let made = SHELVES.length;
  for (const { size, count } of [{ size: { width: 900, height: 640 }, count: 4 }, { size: { width: 1280, height: 800 }, count: 40 }]) {
    for (; made < count; made += 1) {
      await community.launcher.call('save_collection', { id: null, name: `Shelf ${made + 1}`, color: 'violet', rules: null });
    }
    await page.reload();
    await shelves.filter({ hasText: `Shelf ${count}` }).waitFor();
    await page.setViewportSize(size);
    await screenshot(page, `layout-shelves-${count}`);
    const seen = await uncovered(shelves, { scrolled: true });
    assert.equal(seen.length, count + 1);
    covered[`${size.width}×${size.height}`] = seen.flatMap((ok, row) => (ok ? [] : [row]));
  }
  assert.deepEqual(covered, { '900×640': [], '1280×800': [] }, 'the rows at these indexes stay covered');
  await close();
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
