// A managed install followed on the download desk, on the real launcher and a fake GitHub on
// 127.0.0.1 behind a test CA (DORVO_CONNECT_TO and DORVO_EXTRA_CA): the release check, the
// confirmed install, the transfer with its rate under a speed limit, pause and resume for all, an
// update found by the library check, verification and uninstall from the game page.
import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { mkdir, readFile } from 'node:fs/promises';
import https from 'node:https';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, makeTestCertificates, waitFor } from './harness.mjs';
import { ONLINE_PREFERENCES, WINDOW_SIZES, openLauncherPage, screenshot, seededAppData, startLauncher } from './page/launcher-page.mjs';
import { peBytes, zip } from './page/zip-package.mjs';

const REPOSITORY = 'Zelda64Recomp/Zelda64Recomp';
const TITLE = 'Zelda 64: Recompiled';

function build(tag, assetId, releaseId) {
  const name = `Zelda64Recompiled-${tag}-Windows.zip`;
  const bytes = zip([
    ['Zelda64Recompiled.exe', peBytes()],
    ['assets/data.bin', randomBytes(640 * 1024)],
  ]);
  return {
    tag, assetId, releaseId, name, bytes,
    digest: createHash('sha256').update(bytes).digest('hex'),
    path: `/${REPOSITORY}/releases/download/${tag}/${name}`,
  };
}

const FIRST = build('v9.1.0-e2e', 9101, 910100);
const SECOND = build('v9.2.0-e2e', 9201, 920100);
let served = FIRST;
// The first transfer of FIRST stops after a quarter of its bytes until the test has paused it,
// so a slow screenshot can never let the job finish before "Pause all".
let releaseFirstTransfer;
const firstTransferHeld = new Promise((resolve) => { releaseFirstTransfer = resolve; });

function latestRelease(b) {
  return {
    id: b.releaseId, tag_name: b.tag, name: `${TITLE} ${b.tag}`, body: `Notes for ${b.tag}.`,
    html_url: `https://github.com/${REPOSITORY}/releases/tag/${b.tag}`, published_at: '2026-12-01T10:00:00Z',
    draft: false, prerelease: false,
    assets: [{ id: b.assetId, name: b.name, size: b.bytes.length, browser_download_url: `https://github.com${b.path}`, digest: `sha256:${b.digest}` }],
  };
}

let scratch;
let github;
let browser;

async function startFakeGithub(dir) {
  const server = https.createServer(
    { key: await readFile(path.join(dir, 'server.key')), cert: await readFile(path.join(dir, 'server.pem')) },
    (req, res) => {
      if (req.headers.host === 'api.github.com' && req.url === `/repos/${REPOSITORY}/releases/latest`) {
        const body = JSON.stringify(latestRelease(served));
        res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
        return res.end(body);
      }
      const asset = [FIRST, SECOND].find((b) => b.path === req.url);
      if (req.headers.host === 'github.com' && asset) {
        const from = Number(/^bytes=(\d+)-$/.exec(req.headers.range || '')?.[1] || 0);
        res.writeHead(from ? 206 : 200, {
          'Content-Type': 'application/octet-stream',
          'Content-Length': asset.bytes.length - from,
          ...(from ? { 'Content-Range': `bytes ${from}-${asset.bytes.length - 1}/${asset.bytes.length}` } : {}),
        });
        if (asset === FIRST && !from) {
          const quarter = asset.bytes.length >> 2;
          res.write(asset.bytes.subarray(0, quarter));
          return void firstTransferHeld.then(() => res.end(asset.bytes.subarray(quarter)));
        }
        return res.end(asset.bytes.subarray(from));
      }
      res.writeHead(404, { 'Content-Type': 'application/json' });
      res.end('{"message":"Not Found"}');
    },
  );
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

before(async () => {
  const folder = await seededAppData();
  scratch = folder;
  await makeTestCertificates(folder.root, ['github.com', 'api.github.com']);
  github = await startFakeGithub(folder.root);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await new Promise((resolve) => (github ? github.close(resolve) : resolve()));
  await scratch?.remove();
});

async function launcherOn(documents) {
  const folder = await seededAppData(documents);
  const port = github.address().port;
  const launcher = await startLauncher({
    appData: folder.appData,
    env: {
      DORVO_CONNECT_TO: `api.github.com:443:127.0.0.1:${port},github.com:443:127.0.0.1:${port}`,
      DORVO_EXTRA_CA: path.join(scratch.root, 'ca.pem'),
    },
  });
  return { folder, launcher, async stop() { await launcher.stop(); await folder.remove(); } };
}

const jobs = async (launcher) => (await launcher.call('snapshot', { includeReleases: false })).downloads;

describe('install journey', () => {
  test('check, install, follow, update, verify and uninstall from the page', async () => {
    // A low limit keeps the transfer on the desk long enough to pause and resume it.
    const preferences = { version: 1, settings: { ...ONLINE_PREFERENCES.settings, downloadLimitKib: 96 } };
    const run = await launcherOn({ 'preferences-v1.json': preferences });
    const { launcher } = run;
    const opened = await openLauncherPage(browser, launcher, { query: 'game=zelda64' });
    const { page } = opened;
    try {
      const section = page.locator('.release-section');
      await section.getByRole('button', { name: 'Check latest' }).click();
      await page.getByText(`Release checked: ${FIRST.tag}.`).waitFor();
      await section.getByRole('button', { name: 'Install engine' }).click();
      const dialog = page.locator('dialog');
      assert.equal(await dialog.locator('h2').textContent(), 'Install engine build?');
      await dialog.getByRole('button', { name: 'Install engine' }).click();
      await page.getByText('Added to Downloads.').waitFor();
      await page.locator('main h1', { hasText: 'download desk.' }).waitFor();

      const job = page.locator('.download-job');
      await waitFor(async () => (await job.locator('.job-status').textContent()) === 'downloading' &&
        /\/s$/.test(await page.locator('.download-stats dd').first().textContent()), 'a transfer with a rate');
      assert.match(await page.locator('.download-controls p').textContent(), /^96 KiB\/s limit · Any time/);
      for (const size of WINDOW_SIZES) {
        await page.setViewportSize(size);
        await screenshot(page, 'desk-downloading');
      }
      await page.setViewportSize(WINDOW_SIZES[0]);

      await page.getByRole('button', { name: 'Pause all' }).click();
      await page.getByText('Paused 1 downloads.').waitFor();
      await waitFor(async () => (await job.locator('.job-status').textContent()) === 'paused', 'the paused job');
      await screenshot(page, 'desk-paused');
      releaseFirstTransfer();
      await page.getByRole('button', { name: 'Resume all' }).click();
      await page.getByText('Requeued 1 downloads.').waitFor();
      await waitFor(async () => ['complete', 'failed'].includes(await job.locator('.job-status').textContent()), 'the job to end');
      assert.deepEqual((await jobs(launcher)).map((j) => [j.status, j.error]), [['complete', '']]);
      assert.equal(await job.locator('.download-measure span').first().textContent(),
        `${(FIRST.bytes.length / 1024).toFixed(1)} KB / ${(FIRST.bytes.length / 1024).toFixed(1)} KB`);
      assert.equal(await job.locator('.download-measure span').nth(1).textContent(), 'SHA-256 verified · Installed');
      for (const size of WINDOW_SIZES) {
        await page.setViewportSize(size);
        await screenshot(page, 'desk-complete');
      }
      await page.setViewportSize(WINDOW_SIZES[0]);

      // A newer release: the library check finds it and Update all queues it.
      served = SECOND;
      await page.getByRole('button', { name: 'Check library updates' }).click();
      await page.locator('.updates-panel h2', { hasText: '1 update ready.' }).waitFor();
      await page.getByRole('button', { name: 'Update all' }).click();
      await dialog.getByRole('button', { name: 'Queue updates' }).click();
      await page.getByText('Queued 1 engine update; skipped 0 running or already queued projects.').waitFor();
      await waitFor(async () => (await jobs(launcher)).some((j) => j.release.tag === SECOND.tag && j.status === 'complete'),
        'the update to install');

      await page.getByRole('button', { name: 'View game' }).first().click();
      await page.getByRole('tab', { name: 'Manage files' }).click();
      await page.getByRole('button', { name: 'Verify engine files' }).click();
      await page.locator('.integrity.good').waitFor();
      assert.match(await page.locator('.integrity p').first().textContent(), /^(\d+) \/ \1 files match the recorded fingerprints$/);
      for (const size of WINDOW_SIZES) {
        await page.setViewportSize(size);
        await screenshot(page, 'manage-files');
      }
      await page.setViewportSize(WINDOW_SIZES[0]);

      // The exact recorded package again, then the uninstall with the core's own sentence.
      await page.getByRole('button', { name: 'Repair installed version' }).click();
      await dialog.getByRole('button', { name: 'Repair engine' }).click();
      await page.getByText('Exact-version repair added to Downloads.').waitFor();
      await page.locator('main h1', { hasText: 'download desk.' }).waitFor();
      await waitFor(async () => (await jobs(launcher)).every((j) => ['complete', 'failed', 'cancelled'].includes(j.status)),
        'the repair to end');
      assert.deepEqual((await jobs(launcher)).map((j) => [j.release.tag, j.status, j.error]),
        [[SECOND.tag, 'complete', '']]);
      await page.getByRole('button', { name: 'View game' }).first().click();
      await page.getByRole('tab', { name: 'Manage files' }).click();
      await page.getByRole('button', { name: 'Uninstall engine' }).click();
      await dialog.getByRole('button', { name: 'Uninstall engine' }).click();
      await page.getByText(/^Removed \d+ unchanged engine files\. Preserved saves, unknown files and \d+ changed engine files in the game folders\.$/).waitFor();
      const state = await launcher.call('snapshot', { includeReleases: false });
      assert.equal(state.entries.length, 0);
    } finally {
      await opened.close();
      await run.stop();
    }
  });
});
