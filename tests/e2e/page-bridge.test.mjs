// The page's shell against a loopback bridge of its own: polling, badges from the state, the
// release check at start, the close request, cover fallbacks and own games.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs/promises';
import path from 'node:path';
import { waitFor } from './harness.mjs';
import { startPageHost } from './page/static-host.mjs';
import { DIST, SCREENSHOTS, assertPageBuilt, launch, openPage } from './page/browser.mjs';
import { navButton } from './page/session.mjs';

let browser;
const foreign = [];

before(async () => {
  assertPageBuilt();
  await fs.mkdir(SCREENSHOTS, { recursive: true });
  browser = await launch();
});

after(async () => {
  await browser?.close();
  assert.deepEqual(foreign, [], 'the page sent requests outside its own origin');
});

describe('inside the loopback host', () => {
  const snapshot = () => ({
    notifications: { version: 1, initialized: true, seen: [], items: [], enabled: { downloads: true, updates: true, achievements: true } },
    notificationWarning: null,
    automaticProgress: { unlocked: {}, sources: {}, status: {}, scanning: false, cloudMessage: '' },
    entries: [
      { gameId: 'zelda64', title: 'Zelda 64: Recompiled', addedAt: 1, managed: false, dataPrepared: true },
      { gameId: 'my-own-game', title: 'My Own Game', addedAt: 2, managed: false, dataPrepared: true },
    ],
    preferences: {
      version: 1, games: {}, collections: [], activity: {},
      settings: { homeShelves: ['recent'], offline: false, view: 'grid', sort: 'title', density: 'comfortable', pauseDownloadsWhilePlaying: true,
        checkUpdatesOnStart: true, downloadLimitKib: 0, downloadSchedule: false, downloadStart: 0, downloadEnd: 360 },
      wishlistOrder: [],
      discovery: { includeDevelopment: true, managedOnly: false, platform: '', excludedGenres: [], queue: [], cursor: 0, visited: [], batch: 0, startedAt: 0 },
    },
    running: [],
    downloads: [{ id: 'j1', gameId: 'zelda64', status: 'queued' }, { id: 'j2', gameId: 'x', status: 'complete' }],
    releases: null,
    warning: '',
    storage: '/data',
    preparations: [],
  });

  test('the page polls the core, shows its state and sends the close request on', async () => {
    let closeFails = false;
    const native = await startPageHost({
      dist: DIST,
      commands: {
        snapshot: () => snapshot(),
        local_covers: () => ({ zelda64: 'data:image/webp;base64,AAAA' }),
        check_all_updates: () => ({ checked: 1, available: 0, errors: [] }),
        launcher_update_status: () => ({ channel: 'testers', currentVersion: '0.15.12' }),
        close_launcher_window: () => {
          if (closeFails) throw 'Could not close the window.';
          return null;
        },
      },
    });
    const opened = await openPage(browser, native.origin);
    const { page, log } = opened;
    await page.goto(`${native.origin}/?token=${native.token}`);
    await page.waitForFunction(() => document.querySelector('.main-nav button:nth-child(2) b')?.textContent === '2');
    assert.equal(await navButton(page, 'Downloads').locator('b').textContent(), '1');
    assert.equal(await page.locator('.preview-banner').count(), 0);
    assert.equal(await page.locator('.local-status span').textContent(), 'Online features enabled');
    await page.waitForFunction(() => document.querySelector('.edition')?.textContent === 'Dorvo Testers 0.15.12');
    const reloadedAt = Date.now();
    await page.reload();
    await page.waitForFunction(() => document.querySelector('.main-nav button:nth-child(2) b')?.textContent === '2');
    const first = native.calls.find((c) => c.name === 'snapshot');
    assert.deepEqual(first.args, { includeReleases: true, holds: {} });
    const polls = () =>
      native.calls.filter((c) => c.name === 'snapshot' && c.args.includeReleases === false && c.at > reloadedAt);
    await waitFor(() => polls().length >= 2, 'two polls after the reload', { intervalMs: 200 });
    const [a, b] = polls().slice(-2);
    assert.ok(b.at - a.at >= 1000, 'the poll runs on its 1500 ms timer, not in a loop');
    // Online with "check on start": one release check after the start-up read, then a full read.
    const checks = native.calls.filter((c) => c.name === 'check_all_updates');
    assert.equal(checks.length, 2, 'one check per page load');
    const fullReads = native.calls.filter((c) => c.name === 'snapshot' && c.args.includeReleases && c.at >= checks[1].at);
    assert.ok(fullReads.length >= 1, 'the check is followed by a read with releases');

    closeFails = true;
    const prevented = await page.evaluate(() => !window.dispatchEvent(new CustomEvent('dorvo:close-requested', { cancelable: true })));
    assert.equal(prevented, true);
    await page.locator('.feedback.error').waitFor();
    assert.equal(await page.locator('.feedback.error span').textContent(), 'Could not close the window.');
    assert.ok(native.calls.some((c) => c.name === 'close_launcher_window'));
    await page.getByRole('button', { name: 'Dismiss error' }).click();
    assert.equal(await page.locator('.feedback.error').count(), 0);

    // A cover that does not load falls back to the scene art; an own game without art shows its title.
    await page.waitForFunction(() => /-scene-v2-[0-9a-f]{12}-960\.webp$/.test(document.querySelector('.home-hero img')?.getAttribute('src') || ''));
    await navButton(page, 'My library').click();
    assert.equal(await page.locator('.game-card .custom-art span').textContent(), 'My Own Game');
    assert.equal(await page.locator('.game-card').count(), 2);
    await page.screenshot({ path: path.join(SCREENSHOTS, 'loopback-library-1280x840.png') });
    foreign.push(...log.foreign);
    await opened.context.close();
    await native.close();
  });
});
