// Preparing a managed OpenGOAL copy's original data on the real launcher: the game page starts the
// verified extractor on the chosen ISO and follows it to its end, a second run is stopped from the
// page's primary action, and closing the launcher ends a running extractor without recording it.
// The fake extractor stands in for wine on the PATH; the ISO it is given is its script.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm, stat, symlink, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { buildDir, launchBrowser, waitFor } from './harness.mjs';
import { DATA_FOLDER_NAME, ONLINE_PREFERENCES, openLauncherPage, startLauncher } from './page/launcher-page.mjs';

const GAME = 'jak-and-daxter-opengoal';
const PREPARING = 'Preparing your original ISO locally. Closing lanternoak cancels preparation.';
const COMPLETE = 'Original data prepared by OpenGOAL. Your ISO was processed locally.';
const FAILED =
  "Preparation stopped or failed. Check .lanternoak-setup.log in the game folder and the developer's ISO requirements; no original data was uploaded.";

let scratch;
let browser;
let bin;
before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), 'dorvo-preparation-e2e-'));
  bin = path.join(scratch, 'bin');
  await mkdir(bin);
  await symlink(path.join(buildDir, 'test-programs', 'fake_extractor'), path.join(bin, 'wine'));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

// The smallest PE file the executable checks accept, `size` bytes long.
function peBytes(size) {
  const bytes = Buffer.alloc(size);
  bytes.write('MZ', 0, 'latin1');
  bytes.writeUInt32LE(64, 60);
  bytes.write('PE\0\0', 64, 'latin1');
  return bytes;
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// An APPDATA whose library holds a managed copy of the game with a PE extractor in its manifest.
async function managedInstallation(name) {
  const appData = path.join(scratch, name);
  const data = path.join(appData, DATA_FOLDER_NAME);
  const root = path.join(data, 'games', GAME, 'release-1');
  await mkdir(root, { recursive: true });
  const files = [];
  for (const [file, size] of [['extractor.exe', 256], ['gk.exe', 128]]) {
    const bytes = peBytes(size);
    await writeFile(path.join(root, file), bytes);
    files.push({ path: file, sha256: sha256(bytes), bytes: size });
  }
  const current = {
    root, executable: path.join(root, 'gk.exe'), version: 'v0.2.0', releaseId: 1, assetId: 2,
    assetName: 'opengoal-windows-v0.2.0.zip', assetUrl: '', releaseUrl: '', digest: 'a'.repeat(64),
    dataPrepared: false, bytes: 384, files,
  };
  const entry = { gameId: GAME, title: 'Jak and Daxter: The Precursor Legacy', executable: current.executable,
    sha256: files[1].sha256, addedAt: 1, managed: { current, previous: [] } };
  await writeFile(path.join(data, 'preferences-v1.json'), JSON.stringify(ONLINE_PREFERENCES));
  await writeFile(path.join(data, 'library-v1.json'), JSON.stringify({ version: 1, entries: { [GAME]: entry } }));
  return { appData, root };
}

const withWine = () => ({ PATH: `${bin}:${process.env.PATH}` });
const iso = (name) => path.join(scratch, name);
const script = (name, value) => writeFile(iso(name), JSON.stringify(value));
const exists = (file) => stat(file).then(() => true, () => false);

function isGone(pid) {
  try {
    process.kill(pid, 0);
    return false;
  } catch (error) {
    return error.code === 'ESRCH';
  }
}

test('prepare from the game page, then stop a second run from its primary action', async () => {
  const { appData, root } = await managedInstallation('appdata-page');
  const report = path.join(scratch, 'page-report.json');
  const flag = path.join(scratch, 'finish-first-run');
  await script('jak.iso', { report, stdout: 4096, until: flag });
  const launcher = await startLauncher({ appData, env: withWine(), dialogAnswers: [iso('jak.iso'), iso('jak.iso')] });
  try {
    const opened = await openLauncherPage(browser, launcher, { query: `game=${GAME}` });
    const { page } = opened;
    const status = page.locator('.requirements p[role="status"]');
    const primary = page.locator('.primary-actions button');

    assert.equal(await primary.textContent(), 'Prepare original data');
    await primary.click();
    await page.locator('dialog').getByRole('button', { name: 'Choose ISO' }).click();
    await status.filter({ hasText: PREPARING }).waitFor();
    const first = JSON.parse(await waitFor(() => readFile(report, 'utf8').catch(() => ''), 'the extractor'));
    assert.deepEqual(first.arguments, [path.join(root, 'extractor.exe'), '--game', 'jak1', `Z:${iso('jak.iso').replaceAll('/', '\\')}`]);
    assert.equal(first.workingFolder, root);

    await writeFile(flag, '');
    await status.filter({ hasText: COMPLETE }).waitFor();
    assert.equal((await readFile(path.join(root, '.lanternoak-setup.log'))).length, 4096);
    const prepared = await launcher.call('snapshot', { includeReleases: false });
    assert.equal(prepared.entries.find((e) => e.gameId === GAME).dataPrepared, true);
    await primary.filter({ hasText: 'Play now' }).waitFor();

    await script('jak.iso', { wait: true });
    await page.getByRole('button', { name: 'Rebuild original data' }).click();
    await page.locator('dialog').getByRole('button', { name: 'Choose ISO' }).click();
    await status.filter({ hasText: PREPARING }).waitFor();
    await primary.filter({ hasText: 'Preparing data' }).click();
    await page.locator('dialog').getByRole('button', { name: 'Cancel preparation' }).click();
    await status.filter({ hasText: FAILED }).waitFor();
    const { preparations } = await launcher.call('snapshot', { includeReleases: false });
    assert.deepEqual(preparations.map((p) => [p.gameId, p.status]), [[GAME, 'failed']]);
    await opened.close();
  } finally {
    await launcher.stop();
  }
});

test('closing the launcher ends a running extractor and records nothing', async () => {
  const { appData } = await managedInstallation('appdata-close');
  const report = path.join(scratch, 'close-report.json');
  await script('close.iso', { report, wait: true });
  const launcher = await startLauncher({ appData, env: withWine(), dialogAnswers: [iso('close.iso')] });
  let pid;
  try {
    pid = await launcher.call('prepare_original_data', { gameId: GAME });
    assert.equal(typeof pid, 'number');
    await waitFor(() => exists(report), 'the extractor');
    const running = await launcher.call('snapshot', { includeReleases: false });
    assert.deepEqual(running.preparations.map((p) => [p.status, p.message]), [['preparing', PREPARING]]);
  } finally {
    await launcher.stop();
  }
  await waitFor(() => isGone(pid), 'the extractor to end');

  const again = await startLauncher({ appData, env: withWine });
  try {
    const state = await again.call('snapshot', { includeReleases: false });
    assert.deepEqual(state.preparations, []);
    assert.equal(state.entries.find((e) => e.gameId === GAME).dataPrepared, false);
    await assert.rejects(again.call('launch_game', { gameId: GAME }), {
      message: 'Prepare your original PS2 ISO before launching this managed OpenGOAL copy.',
    });
  } finally {
    await again.stop();
  }
});
