// Where and how long the shell's messages show, on the real launcher: a result appears inside
// the visible area after pressing a control at the foot of a long screen, leaves when the user
// moves to another screen or when the job it announced fails, and a cancelled download says
// only that it was cancelled.
import assert from 'node:assert/strict';
import net from 'node:net';
import path from 'node:path';
import { test } from 'node:test';

import { waitFor } from './harness.mjs';
import { ONLINE_PREFERENCES, launcherSession, openLauncherPage } from './page/launcher-page.mjs';

const WAITING = 'Waiting for your local download window. Keep Dorvo open.';
const notice = (page) => page.locator('.message-region .feedback[role="status"] span');
const snapshot = (launcher) => launcher.call('snapshot', { includeReleases: true });
const session = launcherSession();

// Whether the whole of `locator` is inside the window, below the sticky top bar.
async function inView(page, locator) {
  const box = await locator.boundingBox();
  const bar = await page.locator('.topbar').boundingBox();
  const { width, height } = page.viewportSize();
  return Boolean(box) && box.y >= bar.y + bar.height && box.y + box.height <= height && box.x >= 0 && box.x + box.width <= width;
}

test('results of controls at the foot of Settings show in view and leave on the next screen', async () => {
  const { folder, launcher } = await session.seeded({ 'preferences-v1.json': ONLINE_PREFERENCES }, { dialogAnswers: [] });
  const backup = path.join(folder.root, 'library-backup.json');
  await launcher.setDialogAnswers([backup, backup]);
  const opened = await openLauncherPage(session.browser, launcher, { query: 'screen=settings' });
  const { page } = opened;

  const card = page.locator('.download-preferences');
  await card.getByRole('button', { name: '5 MiB/s' }).click();
  const save = card.getByRole('button', { name: 'Save download preferences' });
  await save.scrollIntoViewIfNeeded();
  assert.ok(await page.evaluate(() => window.scrollY > 0), 'the control sits below the first screenful');
  await save.click();
  const saved = notice(page).filter({ hasText: 'Download preferences saved. Queued work follows these limits while Dorvo is open.' });
  await saved.waitFor();
  assert.ok(await inView(page, saved), 'the saved preferences notice is in view');

  // The backup merge: its summary shows in view too.
  await page.getByRole('button', { name: 'Export library' }).click();
  await notice(page).filter({ hasText: 'Library backup exported.' }).waitFor();
  const merge = page.getByRole('button', { name: 'Merge backup' });
  await merge.scrollIntoViewIfNeeded();
  await merge.click();
  await page.getByRole('dialog', { name: 'Merge a library backup?' }).getByRole('button', { name: 'Choose backup' }).click();
  const merged = notice(page).filter({ hasText: /^Merged 0 verified executable shortcuts/ });
  await merged.waitFor();
  assert.ok(await inView(page, merged), 'the merge summary is in view');

  // Moving on to another screen leaves the summary behind.
  await page.locator('.main-nav button', { hasText: 'My library' }).click();
  await page.locator('main h1', { hasText: /library/i }).first().waitFor();
  assert.equal(await notice(page).count(), 0);
  await opened.close();
});

test('"Added to Downloads." leaves when the job it announced fails', async () => {
  // GitHub is a loopback port that takes the download's connection and holds it: the job stays
  // at its start until the test drops the connection, and then fails.
  const held = [];
  const github = net.createServer((socket) => held.push(socket));
  await new Promise((resolve) => github.listen(0, '127.0.0.1', resolve));
  session.onEnd(() => {
    for (const socket of held) socket.destroy();
    return new Promise((resolve) => github.close(resolve));
  });
  const { port } = github.address();
  const { launcher } = await session.seeded({ 'preferences-v1.json': ONLINE_PREFERENCES },
    { env: { DORVO_CONNECT_TO: `github.com:443:127.0.0.1:${port},objects.githubusercontent.com:443:127.0.0.1:${port}` } });
  const opened = await openLauncherPage(session.browser, launcher, { query: 'game=zelda64' });
  const { page } = opened;
  await page.locator('.release-section').getByRole('button', { name: 'Install engine' }).click();
  await page.locator('dialog').getByRole('button', { name: 'Install engine' }).click();
  const added = notice(page).filter({ hasText: 'Added to Downloads.' });
  await added.waitFor();
  await page.locator('.download-job').first().waitFor();
  await waitFor(() => held.length > 0, 'the download to connect');

  for (const socket of held) socket.destroy();
  const job = page.locator('.download-job').first();
  await job.locator('.job-status.failed').waitFor();
  await added.waitFor({ state: 'detached' });
  assert.equal(await job.locator('.job-error').textContent(), (await snapshot(launcher)).downloads[0].error);
  await opened.close();
});

test('a cancelled download keeps no reason of the state it left', async () => {
  // A one-minute download window two hours from now: a queued job waits for it.
  const now = new Date();
  const start = (now.getHours() * 60 + now.getMinutes() + 120) % 1440;
  const settings = { ...ONLINE_PREFERENCES.settings, downloadSchedule: true, downloadStart: start, downloadEnd: (start + 1) % 1440 };
  const { launcher } = await session.seeded({ 'preferences-v1.json': { ...ONLINE_PREFERENCES, settings } });
  const { releases } = await snapshot(launcher);
  const asset = releases.zelda64.assets.find((a) => a.managed);
  await launcher.call('queue_install', { gameId: 'zelda64', assetId: asset.id });
  await waitFor(async () => (await snapshot(launcher)).downloads[0]?.status === 'scheduled', 'the job to wait for its window');

  const opened = await openLauncherPage(session.browser, launcher, { query: 'screen=downloads' });
  const { page } = opened;
  const job = page.locator('.download-job').first();
  await job.locator('.job-error', { hasText: WAITING }).waitFor();
  await job.getByRole('button', { name: 'Cancel download' }).click();
  await job.locator('.job-status.cancelled').waitFor();
  assert.equal(await job.locator('.job-error').count(), 0);
  assert.equal((await snapshot(launcher)).downloads[0].error, '');
  await opened.close();
});
