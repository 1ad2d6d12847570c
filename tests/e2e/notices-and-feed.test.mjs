// The notification centre, What's new, the download preferences card and the activity screen
// on the real launcher, each with a data folder of its own seeded by the test.
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, test } from 'node:test';

import { waitFor } from './harness.mjs';
import {
  ONLINE_PREFERENCES, WINDOW_SIZES, launcherSession, openLauncherPage, screenshot, startLauncher,
} from './page/launcher-page.mjs';

const HOUR = 3600 * 1000;
const NOW = Date.now();
const hex = (digit) => digit.repeat(64);

function notice(id, category, title, readAt = 0) {
  return { id: hex(id), category, gameId: 'zelda64', title, message: `${title} happened.`, createdAt: NOW - HOUR, readAt };
}

const HISTORY = {
  version: 1,
  initialized: true,
  seen: [],
  items: [
    notice('a', 'downloads', 'Zelda installed'),
    notice('b', 'updates', 'Zelda v9 released'),
    notice('c', 'achievements', 'Hero of Time'),
  ],
  enabled: { downloads: true, updates: true, achievements: true },
};

const launchers = launcherSession();
const seededLauncher = (documents) => launchers.seeded(documents);

const snapshot = (launcher) => launcher.call('snapshot', { includeReleases: true });

describe('notification centre', () => {
  test('mute, lead on, dismiss; the keyboard reaches every control', async () => {
    const { folder, launcher } = await seededLauncher({ 'preferences-v1.json': ONLINE_PREFERENCES, 'notifications-v1.json': HISTORY });
    const opened = await openLauncherPage(launchers.browser, launcher, { query: 'screen=notifications' });
    const { page } = opened;
    const bell = page.locator('.notification-bell');
    await waitFor(async () => (await bell.getAttribute('aria-label')) === 'Notifications, 3 unread', 'three unread alerts');
    await page.getByRole('button', { name: 'Unread (3)' }).waitFor();
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await screenshot(page, 'notifications');
    }
    await page.setViewportSize(WINDOW_SIZES[0]);

    const toggle = page.getByRole('button', { name: 'Notification preferences' });
    await toggle.focus();
    await page.keyboard.press('Enter');
    assert.equal(await toggle.getAttribute('aria-expanded'), 'true');
    await screenshot(page, 'notifications-preferences');

    // Every category off: no alerts, yet the history keeps the notices.
    for (const label of ['downloads', 'project releases', 'achievements']) {
      const change = page.getByRole('switch', { name: `Unread alerts for ${label}` });
      await change.focus();
      await page.keyboard.press('Space');
      await waitFor(async () => !(await change.isChecked()) && (await change.isEnabled()), `${label} muted`);
    }
    await page.getByRole('button', { name: 'Unread (0)' }).waitFor();
    assert.equal(await bell.getAttribute('aria-label'), 'Notifications, 0 unread');
    assert.equal(await page.locator('.notice-row').count(), 0);
    await page.getByRole('button', { name: 'View all history' }).click();
    assert.deepEqual(await page.locator('.notice-meta span:nth-child(2)').allTextContents(), ['Alerts off', 'Alerts off', 'Alerts off']);
    const stored = await snapshot(launcher);
    assert.deepEqual(stored.notifications.enabled, { downloads: false, updates: false, achievements: false });

    // Leading on from the release notice marks it read and opens the game.
    const release = page.locator('.notice-row', { hasText: 'Zelda v9 released' });
    await release.getByRole('button', { name: 'View project' }).click();
    await page.locator('.game-detail h1', { hasText: 'Zelda 64: Recompiled' }).waitFor();
    const read = (await snapshot(launcher)).notifications.items.find((n) => n.id === hex('b'));
    assert.ok(read.readAt > 0);

    await opened.goto('screen=notifications');
    await page.getByRole('button', { name: 'All history' }).click();
    await page.getByRole('button', { name: 'Dismiss: Hero of Time' }).click();
    await page.getByText('Notification removed from history.').waitFor({ state: 'attached' });
    await waitFor(async () => (await page.locator('.notice-row').count()) === 2, 'the dismissed notice to leave');
    assert.deepEqual((await snapshot(launcher)).notifications.items.map((n) => n.id), [hex('a'), hex('b')]);

    // A folder holding a file where the temporary file goes makes the history's saves fail; the
    // switch keeps its state.
    await mkdir(path.join(folder.data, 'notifications-v1.json.tmp', 'held'), { recursive: true });
    await page.getByRole('button', { name: 'Notification preferences' }).click();
    const downloads = page.getByRole('switch', { name: 'Unread alerts for downloads' });
    await downloads.click();
    await page.locator('.feedback.error', { hasText: 'Could not save local data.' }).waitFor();
    assert.equal(await downloads.isChecked(), false);
    assert.equal((await snapshot(launcher)).notifications.enabled.downloads, false);
    await opened.close(['notification_action']);
  });

  test('a damaged history shows only the warning and refuses changes', async () => {
    const { launcher } = await seededLauncher({ 'preferences-v1.json': ONLINE_PREFERENCES, 'notifications-v1.json': '{"version": 1, "items": [' });
    const opened = await openLauncherPage(launchers.browser, launcher, { query: 'screen=notifications' });
    const { page } = opened;
    await page.getByRole('heading', { name: 'Notification history needs attention.' }).waitFor();
    const { notificationWarning } = await snapshot(launcher);
    assert.ok(notificationWarning);
    assert.equal(
      await page.locator('.empty p').textContent(),
      `${notificationWarning} Keep a copy of notifications-v1.json before repairing it. Your library and games remain available.`,
    );
    assert.equal(await page.locator('.notice-list').count(), 0);
    await page.getByRole('button', { name: 'Notification preferences' }).click();
    for (const label of ['downloads', 'project releases', 'achievements']) {
      assert.equal(await page.getByRole('switch', { name: `Unread alerts for ${label}` }).isDisabled(), true);
    }
    await screenshot(page, 'notifications-damaged');
    await opened.close();
  });
});

describe("What's new", () => {
  test('read marks survive a restart; offline disables every refresh', async () => {
    const preferences = { ...ONLINE_PREFERENCES, games: { zelda64: { followed: true } } };
    const { folder, launcher } = await seededLauncher({ 'preferences-v1.json': preferences });
    let opened = await openLauncherPage(launchers.browser, launcher, { query: 'screen=news' });
    let page = opened.page;
    const card = () => page.locator('.feed-card', { hasText: 'Zelda 64: Recompiled' });
    await card().waitFor();
    assert.match(await card().getAttribute('class'), /\bunread\b/);
    assert.equal(await page.locator('.feed-card').count(), 1);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await screenshot(page, 'whats-new');
    }
    await card().getByRole('button', { name: 'Mark read: Zelda 64: Recompiled' }).click();
    await waitFor(async () => (await card().locator('.feed-meta span').first().textContent()) === 'Read release', 'the read mark');
    await opened.close();
    await launcher.stop();

    // The same data folder, offline this time.
    const file = path.join(folder.data, 'preferences-v1.json');
    const stored = JSON.parse(await readFile(file, 'utf8'));
    assert.match(stored.games.zelda64.seenRelease, /^\d+:\d+:[0-9a-f]*$/);
    const again = await startLauncher({ appData: folder.appData });
    launchers.onEnd(() => again.stop());
    await again.call('save_settings', { value: { ...stored.settings, offline: true } });
    opened = await openLauncherPage(launchers.browser, again, { query: 'screen=news' });
    page = opened.page;
    await card().waitFor();
    assert.equal(await card().locator('.feed-meta span').first().textContent(), 'Read release');
    assert.match(await page.locator('.feed-status > span').textContent(), /^1 release · offline cache$/);
    for (const name of ['Refresh installed releases', 'Refresh followed projects', 'Check release']) {
      assert.equal(await page.getByRole('button', { name }).isDisabled(), true, name);
    }
    await opened.close();
  });
});

describe('download preferences', () => {
  test('an overnight window is stored in minutes; a failed save keeps the edit', async () => {
    const { folder, launcher } = await seededLauncher({ 'preferences-v1.json': ONLINE_PREFERENCES });
    const opened = await openLauncherPage(launchers.browser, launcher, { query: 'screen=settings' });
    const { page } = opened;
    const card = page.locator('.download-preferences');
    await card.getByRole('checkbox', { name: 'Only download during a time window' }).check();
    await card.getByLabel('Start time').fill('22:00');
    await card.getByLabel('End time').fill('06:00');
    await card.getByRole('button', { name: '5 MiB/s' }).focus();
    await page.keyboard.press('Enter');
    assert.equal(await card.getByRole('button', { name: '5 MiB/s' }).getAttribute('aria-pressed'), 'true');
    // Enter in a field submits the form.
    await card.getByLabel('Download speed limit (KiB/s)').press('Enter');
    await page.getByText('Download preferences saved. Queued work follows these limits while Dorvo is open.').waitFor();
    const { settings } = (await snapshot(launcher)).preferences;
    assert.deepEqual(
      [settings.downloadLimitKib, settings.downloadSchedule, settings.downloadStart, settings.downloadEnd],
      [5120, true, 1320, 360],
    );
    assert.equal(await card.locator('.preference-save > span').textContent(), 'Your saved download preferences');
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await card.scrollIntoViewIfNeeded();
      await screenshot(page, 'settings-downloads');
    }

    // A folder holding a file where the temporary file goes makes every save of the preferences fail.
    await mkdir(path.join(folder.data, 'preferences-v1.json.tmp', 'held'), { recursive: true });
    await card.getByRole('button', { name: '1 MiB/s' }).click();
    await card.getByRole('button', { name: 'Save download preferences' }).click();
    await page.locator('.feedback.error', { hasText: 'Could not save local data.' }).waitFor();
    assert.equal(await card.locator('.preference-save > span').textContent(), 'Unsaved preferences');
    assert.equal(await card.getByLabel('Download speed limit (KiB/s)').inputValue(), '1024');
    assert.equal((await snapshot(launcher)).preferences.settings.downloadLimitKib, 5120);
    await opened.close(['save_settings']);
  });
});

describe('activity', () => {
  test("lists hidden games' sessions and a removed game by its id", async () => {
    const session = (startedAt, seconds) => ({ startedAt, endedAt: startedAt + seconds * 1000, seconds, exitCode: 0 });
    const preferences = {
      ...ONLINE_PREFERENCES,
      games: { zelda64: { hidden: true } },
      activity: {
        zelda64: { launches: 1, lastPlayed: NOW - 2 * HOUR, totalSeconds: 5400, sessions: [session(NOW - 3 * HOUR, 5400)] },
        'gone-game': { launches: 1, lastPlayed: NOW - HOUR, totalSeconds: 90, sessions: [session(NOW - HOUR, 90)] },
      },
    };
    const { launcher } = await seededLauncher({ 'preferences-v1.json': preferences });
    const opened = await openLauncherPage(launchers.browser, launcher, { query: 'screen=history' });
    const { page } = opened;
    await page.locator('.activity-list').waitFor();
    assert.deepEqual(await page.locator('.activity-title').allTextContents(), ['gone-game', 'Zelda 64: Recompiled']);
    assert.match(await page.locator('.activity-list p').nth(1).textContent(), / · 1\.5 hrs$/);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await screenshot(page, 'activity');
    }
    await opened.close();
  });
});
