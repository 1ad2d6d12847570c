// The download desk on the real launcher with a seeded queue: what a restart keeps of each job,
// "Clear finished", a planted temporary folder that makes the queue's saves fail, and the look of
// every job state.
import assert from 'node:assert/strict';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { CATALOGUE } from '../../ui/src/generated/catalogue.js';
import { launchBrowser, waitFor } from './harness.mjs';
import { ONLINE_PREFERENCES, WINDOW_SIZES, openLauncherPage, screenshot, seededAppData, startLauncher } from './page/launcher-page.mjs';

const NOW = Date.now();
let browser;
let folder;
let launcher;
let releases;

// A job of the queue document for one of the seeded releases.
function jobFor(gameId, status, fields = {}) {
  const release = releases[gameId];
  const asset = release.assets.find((a) => a.managed);
  return {
    id: `${gameId}-${NOW}`, gameId, title: CATALOGUE.find((g) => g.id === gameId).title, release, asset, status, downloaded: 0, total: asset.size, speed: 0,
    progress: 0, error: '', createdAt: NOW, ...fields,
  };
}

before(async () => {
  browser = await launchBrowser();
  folder = await seededAppData({ 'preferences-v1.json': ONLINE_PREFERENCES });
  // The reviewed release seed gives the jobs real packages to name.
  const first = await startLauncher({ appData: folder.appData });
  releases = (await first.call('snapshot', { includeReleases: true })).releases;
  await first.stop();
  const managed = Object.keys(releases).filter((id) => releases[id].assets.some((a) => a.managed));
  const [a, b, c, d] = managed;
  const jobs = [
    jobFor(a, 'downloading', { downloaded: 1024 * 1024, speed: 300000 }),
    jobFor(b, 'failed', { error: 'The package did not match its reviewed SHA-256 pin.' }),
    jobFor(c, 'cancelled'),
    jobFor(d, 'complete', { downloaded: releases[d].assets.find((x) => x.managed).size }),
  ];
  await writeFile(path.join(folder.data, 'downloads-v1.json'), JSON.stringify({ version: 1, jobs }));
  launcher = await startLauncher({ appData: folder.appData });
});
after(async () => {
  await launcher?.stop();
  await folder?.remove();
  await browser?.close();
});

const statuses = async (page) => page.locator('.download-job .job-status').allTextContents();

test('a restart pauses the running job; Clear finished keeps the paused and the failed ones', async () => {
  const opened = await openLauncherPage(browser, launcher, { query: 'screen=downloads' });
  const { page } = opened;
  await page.locator('.download-job').first().waitFor();
  assert.deepEqual(await statuses(page), ['paused', 'failed', 'cancelled', 'complete']);
  assert.equal(await page.locator('.download-job').first().locator('.job-error').textContent(),
    'Paused when the app closed. Resume when ready.');
  assert.deepEqual(await page.locator('.download-stats dd').allTextContents().then((t) => [t[0], t[2]]), ['Idle', '0 / 1']);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await screenshot(page, 'desk-seeded');
  }
  await page.setViewportSize(WINDOW_SIZES[0]);

  // Saves of the queue fail while a folder sits where its temporary file goes. The clear keeps
  // its change (the finished jobs' cache files are already gone); the file keeps the old list.
  const planted = path.join(folder.data, 'downloads-v1.json.tmp');
  const saved = async () => JSON.parse(await readFile(path.join(folder.data, 'downloads-v1.json'), 'utf8')).jobs.map((j) => j.status);
  const before = await saved();
  await mkdir(path.join(planted, 'held'), { recursive: true });
  await page.getByRole('button', { name: 'Clear finished' }).click();
  await page.locator('.feedback.error', { hasText: 'Could not save local data.' }).waitFor();
  assert.deepEqual((await launcher.call('snapshot', { includeReleases: false })).downloads.map((j) => j.status), ['paused', 'failed']);
  assert.deepEqual(await saved(), before);
  await page.waitForFunction(() => document.querySelectorAll('.download-job').length === 2);
  await rm(planted, { recursive: true });

  // The next clear writes the list.
  await page.getByRole('button', { name: 'Clear finished' }).click();
  await waitFor(async () => (await saved()).length === 2, 'the cleared list to be saved');
  assert.deepEqual(await saved(), ['paused', 'failed']);
  assert.deepEqual(await statuses(page), ['paused', 'failed']);
  await opened.close(['clear_downloads']);
});

test('the look of every job state', async () => {
  // Only for the screenshots: the snapshot replies carry one job per state, so that the short
  // states (verifying, extracting, activating) stay on screen.
  const ids = Object.keys(releases).filter((id) => releases[id].assets.some((a) => a.managed));
  const shown = [
    ['downloading', { downloaded: 3145728, total: 10485760, speed: 524288 }],
    ['queued', {}],
    ['scheduled', { error: 'Waiting for your local download window. Keep Dorvo open.' }],
    ['verifying', { downloaded: 10485760, total: 10485760 }],
    ['extracting', { progress: 40 }],
    ['activating', {}],
    ['paused', { downloaded: 5242880, total: 10485760, error: 'Paused when the app closed. Resume when ready.' }],
    ['failed', { error: 'Could not reach GitHub. Check the connection and try again.' }],
    ['cancelled', {}],
    ['complete', { downloaded: 10485760, total: 10485760 }],
  ].map(([status, fields], i) => jobFor(ids[i], status, { id: `${ids[i]}-${i + 1}`, ...fields }));
  const opened = await openLauncherPage(browser, launcher, { query: 'screen=home' });
  const { page } = opened;
  await page.route('**/ipc/snapshot', async (route) => {
    // Asked as by a page that holds nothing, the host answers with the whole state.
    const args = { ...JSON.parse(route.request().postData() || '{}'), holds: {} };
    const response = await route.fetch({ postData: JSON.stringify(args) });
    const update = await response.json();
    return route.fulfill({ response, json: { ...update, state: { ...update.state, downloads: shown } } });
  });
  await opened.goto('screen=downloads');
  await page.waitForFunction(() => document.querySelectorAll('.download-job').length === 10);
  assert.deepEqual(await statuses(page), shown.map((j) => j.status));
  const first = page.locator('.download-job').first();
  assert.deepEqual(await first.locator('.download-measure span').allTextContents(), ['3.0 MB / 10.0 MB', '512.0 KB/s']);
  assert.deepEqual(await page.locator('.download-job').nth(4).locator('.download-measure span').allTextContents(), ['Extracting 40%', '']);
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    for (const [index, name] of [[0, 'desk-states-1'], [4, 'desk-states-2'], [7, 'desk-states-3']]) {
      // Below the sticky top bar.
      await page.locator('.download-job').nth(index).evaluate((node) => window.scrollTo(0, node.getBoundingClientRect().top + window.scrollY - 96));
      await screenshot(page, name);
    }
  }
  await opened.close();
});
