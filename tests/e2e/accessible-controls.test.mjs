// What assistive technology meets on the real launcher's page: a card's quick play button is
// named by the words it shows, and the game page's tabs follow the tabs pattern (one tab in the
// Tab order, the arrow keys move the selection and the focus, wrapping, Home and End jump).
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, test } from 'node:test';

import { buildDir } from './harness.mjs';
import { ONLINE_PREFERENCES, launcherSession, openLauncherPage } from './page/launcher-page.mjs';

const program = path.join(buildDir, 'test-programs', 'record_launch');
const session = launcherSession();
let launcher;

before(async () => {
  ({ launcher } = await session.seeded({ 'preferences-v1.json': ONLINE_PREFERENCES }, { dialogAnswers: [program] }));
  await launcher.call('import_executable', { title: 'Lantern Trials' });
});

test("a card's quick play button's name starts with the words it shows", async () => {
  const opened = await openLauncherPage(session.browser, launcher, { query: 'screen=library' });
  const { page } = opened;
  const button = page.locator('.game-card', { hasText: 'Lantern Trials' }).locator('.quick-play');
  await button.waitFor();
  const shown = (await button.innerText()).trim();
  assert.equal(shown, 'Play');
  await page.getByRole('button', { name: 'Play Lantern Trials', exact: true }).waitFor();
  await opened.close();
});

test("the game page's tabs move with the arrow keys, Home and End", async () => {
  const opened = await openLauncherPage(session.browser, launcher, { query: 'game=zelda64' });
  const { page } = opened;
  const tabs = page.getByRole('tablist', { name: 'Game details' }).getByRole('tab');
  await tabs.first().waitFor();
  const ids = await tabs.evaluateAll((nodes) => nodes.map((node) => node.id));
  assert.ok(ids.length >= 3, ids.join(' '));
  const state = () => page.evaluate(() => ({
    focused: document.activeElement?.id,
    selected: document.querySelector('[role="tab"][aria-selected="true"]')?.id,
    inTabOrder: [...document.querySelectorAll('[role="tab"]')].filter((tab) => tab.tabIndex === 0).map((tab) => tab.id),
  }));
  const expect = async (id) => assert.deepEqual(await state(), { focused: id, selected: id, inTabOrder: [id] });

  await tabs.first().focus();
  await expect(ids[0]);
  for (const [key, id] of [['ArrowRight', ids[1]], ['ArrowRight', ids[2]], ['ArrowLeft', ids[1]], ['End', ids.at(-1)],
    ['ArrowRight', ids[0]], ['ArrowLeft', ids.at(-1)], ['Home', ids[0]]]) {
    await page.keyboard.press(key);
    await expect(id);
    assert.equal(await page.locator('#game-panel').getAttribute('aria-labelledby'), id);
  }
  // Tab leaves the tab list for the open panel's first control rather than walking the tabs.
  await page.keyboard.press('Tab');
  assert.ok(!ids.includes((await state()).focused), 'Tab moved on from the tab list');
  await opened.close();
});

// A save button disables itself once nothing is left to save; the keyboard stays on the field.
for (const { field, text, button, notice, tab } of [
  { tab: 'My notes', field: 'game-notes', text: 'Mods: widescreen patch.', button: 'Save notes', notice: 'Local notes saved.' },
  { field: 'game-tags', text: 'Couch night', button: 'Save tags', notice: 'Tags saved on this computer.' },
]) {
  test(`"${button}" pressed with Enter leaves the focus on its field`, async () => {
    const opened = await openLauncherPage(session.browser, launcher, { query: 'game=zelda64' });
    const { page } = opened;
    if (tab) await page.getByRole('tab', { name: tab }).click();
    await page.locator(`#${field}`).fill(text);
    const save = page.getByRole('button', { name: button, exact: true });
    await save.focus();
    await page.keyboard.press('Enter');
    await page.locator('.message-region', { hasText: notice }).waitFor();
    assert.equal(await save.isDisabled(), true);
    assert.equal(await page.evaluate(() => document.activeElement?.id), field);
    await opened.close();
  });
}
