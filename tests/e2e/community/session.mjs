// A community page against the real launcher (`--serve`) and the fake web service: the launcher
// reaches the service's host only through DORVO_CONNECT_TO and trusts only the test CA beside it;
// a recording `xdg-open` comes first on its PATH, so every address the opener would open is
// kept, and its file pickers answer from DORVO_DIALOG_ANSWERS.
//
//   const community = await startCommunity();
//   await community.connect('A');                 // through collectible_request, as the page does
//   const { page, close } = await community.openPage('screen=people');
//   community.service.intercept(...); community.opened(); await close();
//   await community.stop();
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { ACCOUNTS, SERVICE_HOST, startFakeCommunity } from './fake-community.mjs';
import { DATA_FOLDER_NAME, ONLINE_PREFERENCES, WINDOW_SIZES, openLauncherPage, screenshot, startLauncher } from '../page/launcher-page.mjs';
import { launch } from '../page/browser.mjs';

export { ACCOUNTS, AVATAR_WEBP, DROP, SERVICE_HOST } from './fake-community.mjs';
export { screenshot, WINDOW_SIZES } from '../page/launcher-page.mjs';

/** One screenshot of the current view at each window size, named after `name`; back to the first size after. */
export async function screenshotBoth(page, name) {
  for (const size of WINDOW_SIZES) {
    await page.setViewportSize(size);
    await screenshot(page, name);
  }
  await page.setViewportSize(WINDOW_SIZES[0]);
}

async function recordingOpener(root) {
  const bin = path.join(root, 'bin');
  const log = path.join(root, 'opened.txt');
  await mkdir(bin, { recursive: true });
  const script = path.join(bin, 'xdg-open');
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  await chmod(script, 0o755);
  return { bin, log };
}

/**
 * Starts the fake service, a launcher with its own data folder (online unless `offline`) and a
 * browser. `dialogAnswers` scripts the launcher's file pickers (an array; see setDialogAnswers).
 */
export async function startCommunity({ offline = false, dialogAnswers = [], pageSize } = {}) {
  const root = await mkdtemp(path.join(os.tmpdir(), 'dorvo-community-e2e-'));
  const service = await startFakeCommunity(root, { pageSize });
  const opener = await recordingOpener(root);
  const appData = path.join(root, 'appdata');
  await mkdir(path.join(appData, DATA_FOLDER_NAME), { recursive: true });
  const preferences = { ...ONLINE_PREFERENCES, settings: { ...ONLINE_PREFERENCES.settings, offline } };
  await writeFile(path.join(appData, DATA_FOLDER_NAME, 'preferences-v1.json'), JSON.stringify(preferences));
  // The launcher's own update checks stay off: the only service these tests reach is the fake.
  await mkdir(path.join(appData, DATA_FOLDER_NAME, 'launcher-updates-v1'), { recursive: true });
  await writeFile(path.join(appData, DATA_FOLDER_NAME, 'launcher-updates-v1', 'settings.json'), JSON.stringify({ automatic: false }));
  const launcher = await startLauncher({
    appData,
    dialogAnswers,
    env: {
      DORVO_CONNECT_TO: `${SERVICE_HOST}:443:127.0.0.1:${service.port}`,
      DORVO_EXTRA_CA: service.caFile,
      PATH: `${opener.bin}:${process.env.PATH}`,
    },
  });
  const browser = await launch();

  return {
    root,
    service,
    launcher,
    browser,
    /** Connects `name` of ACCOUNTS as the page's connection dialog does, bypassing the page. */
    async connect(name) {
      return launcher.call('collectible_request', { action: 'connect', data: { code: ACCOUNTS[name].code } });
    },
    async disconnect() {
      return launcher.call('collectible_request', { action: 'disconnect', data: {} });
    },
    /** The page at `query`; see openLauncherPage for `close(refused)`. */
    openPage(query, options = {}) {
      return openLauncherPage(browser, launcher, { query, ...options });
    },
    /** Every address handed to the opener, in order. */
    async opened() {
      const text = await readFile(opener.log, 'utf8').catch(() => '');
      return text.split('\n').filter(Boolean);
    },
    setDialogAnswers: (answers) => launcher.setDialogAnswers(answers),
    /** Switches offline mode as the Settings screen does (the page sees it with its next poll). */
    async setOffline(on) {
      const state = await launcher.call('snapshot', { includeReleases: false });
      await launcher.call('save_settings', { value: { ...state.preferences.settings, offline: on } });
    },
    async stop() {
      await browser.close().catch(() => {});
      await launcher.stop();
      await service.close();
      await rm(root, { recursive: true, force: true });
    },
  };
}
