// The game page's file panel on the real launcher with an imported executable: verification,
// launch options kept through a failed save, and the confirmed removal of the shortcut.
import assert from 'node:assert/strict';
import { mkdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { buildDir, launchBrowser } from './harness.mjs';
import { ONLINE_PREFERENCES, WINDOW_SIZES, openLauncherPage, screenshot, seededAppData, startLauncher } from './page/launcher-page.mjs';

const program = path.join(buildDir, 'test-programs', 'record_launch');
let browser;
let folder;
let launcher;

before(async () => {
  browser = await launchBrowser();
  folder = await seededAppData({ 'preferences-v1.json': ONLINE_PREFERENCES });
  launcher = await startLauncher({ appData: folder.appData, dialogAnswers: [program] });
});
after(async () => {
  await launcher?.stop();
  await folder?.remove();
  await browser?.close();
});

test('verify an imported copy, keep unsaved launch options, remove the shortcut after confirming', async () => {
  const opened = await openLauncherPage(browser, launcher, { query: 'game=zelda64' });
  const { page } = opened;
  await page.getByRole('tab', { name: 'Manage files' }).click();
  await page.getByRole('button', { name: 'Add existing executable' }).click();
  await page.getByText('Zelda 64: Recompiled added to your local library.').waitFor();
  await page.getByRole('heading', { name: 'Make this copy yours.' }).waitFor();
  assert.equal(await page.locator('.file-summary dd code').first().textContent(), program);

  await page.getByRole('button', { name: 'Verify executable' }).click();
  await page.locator('.integrity.good').waitFor();
  assert.deepEqual(await page.locator('.integrity p').allTextContents(), [
    '1 / 1 files match the recorded fingerprints',
    'The checked files are unchanged.',
  ]);

  const args = page.getByLabel('Arguments');
  await args.fill('--profile "My profile"');
  await page.getByLabel('Version label').fill('e2e build');
  await page.getByRole('button', { name: 'Save launch options' }).click();
  await page.getByText('Launch options saved.').waitFor();
  const saved = (await launcher.call('snapshot', { includeReleases: false })).entries[0];
  assert.deepEqual([saved.arguments, saved.versionLabel], [['--profile', 'My profile'], 'e2e build']);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await screenshot(page, 'manage-files-imported');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);

  // A folder holding a file where the library's temporary file goes (no save clears it): the save
  // fails and the text stays as typed.
  const planted = path.join(folder.data, 'library-v1.json.tmp');
  await mkdir(path.join(planted, 'held'), { recursive: true });
  await args.fill('--windowed');
  await page.getByRole('button', { name: 'Save launch options' }).click();
  await page.locator('.feedback.error', { hasText: 'Could not save local data.' }).waitFor();
  assert.equal(await args.inputValue(), '--windowed');
  const kept = (await launcher.call('snapshot', { includeReleases: false })).entries[0];
  assert.deepEqual(kept.arguments, ['--profile', 'My profile']);
  await rm(planted, { recursive: true });
  await page.getByRole('button', { name: 'Dismiss error' }).click();

  // Escape closes the confirmation and starts nothing.
  await page.getByRole('button', { name: 'Remove shortcut' }).click();
  const dialog = page.locator('dialog');
  assert.equal(await dialog.locator('p').textContent(),
    'The shortcut for Zelda 64: Recompiled will be removed. All files, notes and play history will be kept.');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  assert.equal((await launcher.call('snapshot', { includeReleases: false })).entries.length, 1);

  await page.getByRole('button', { name: 'Remove shortcut' }).click();
  await dialog.getByRole('button', { name: 'Remove shortcut' }).click();
  await page.getByRole('heading', { name: 'Bring your copy along.' }).waitFor();
  assert.equal((await launcher.call('snapshot', { includeReleases: false })).entries.length, 0);
  await opened.close(['save_launch_options']);
});
