// What one command costs the served page on a data folder whose state carries cached releases
// (bench/full_data_folder.hpp, with a small library): the read with releases after the command is
// sent only what the command changed, and no state reply from then on is a whole state; the
// clicked star shows as soon as the command's own reply says it succeeded, before that read is
// back, and a refused command shows nothing of it but the error banner.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser } from './harness.mjs';
import { libraryCards, openMyLibrary, startFullLibrary } from './page/full-library.mjs';

const GAMES = 53;

let library;
let browser;
let page;

before(async () => {
  library = await startFullLibrary(GAMES);
  browser = await launchBrowser();
  ({ page } = await openMyLibrary(browser, library));
});

after(async () => {
  await browser?.close();
  await library?.stop();
});

const pathOf = (url) => new URL(url).pathname;
const isStateRead = (request, releases) =>
  pathOf(request.url()) === '/ipc/snapshot' && JSON.parse(request.postData() || '{}').includeReleases === releases;

test('one favourite click is sent only what it changed and shows the star before that is back; a refused one shows nothing', async () => {
  // Every state reply from here on: after a read with releases or not, whole or only what moved.
  const replies = [];
  const onReply = async (response) => {
    if (pathOf(response.url()) !== '/ipc/snapshot') return;
    const update = JSON.parse(await response.text());
    replies.push({ releases: isStateRead(response.request(), true), whole: update.since === null, changes: update.changes });
  };
  page.on('response', onReply);
  // At rest first: the launcher's start (its first download attempts, their notices) has settled
  // once two polls running are told that nothing moved.
  const wholeAtRest = async () => {
    for (;;) {
      await page.waitForEvent('requestfinished');
      const last = replies.slice(-2);
      if (last.length === 2 && last.every((reply) => !reply.whole && !reply.releases && reply.changes.length === 0)) return;
    }
  };
  await wholeAtRest();
  replies.length = 0;
  const readsWithReleases = () => replies.filter((reply) => reply.releases).length;
  // The read after the command waits until the star has shown.
  let release;
  const starShown = new Promise((resolve) => (release = resolve));
  await page.route('**/ipc/snapshot', async (route) => {
    if (isStateRead(route.request(), true)) await starShown;
    await route.continue();
  });

  const cards = libraryCards(page);
  await cards.locator("[aria-label='Favourite Game 2']").click();
  await cards.locator("[aria-label='Unfavourite Game 2'][aria-pressed='true']").waitFor();
  assert.equal(readsWithReleases(), 0, 'the star waited for the read after the command');
  release();
  // The read after the command, then two polls.
  while (readsWithReleases() < 1) await page.waitForEvent('requestfinished');
  const afterRead = replies.length;
  while (replies.length < afterRead + 2) await page.waitForEvent('requestfinished');
  await page.unroute('**/ipc/snapshot');
  page.off('response', onReply);
  const fromRead = replies.slice(replies.findIndex((reply) => reply.releases));
  assert.ok(fromRead.length >= 3, 'the read after the command and two polls');
  assert.equal(fromRead.filter((reply) => reply.whole).length, 0, 'whole state replies from the read after the command on');
  // The read after the command is sent the game's flag alone, and what the command's notices moved.
  assert.deepEqual(fromRead[0].changes.filter(([, path]) => path[0] === 'preferences'),
    [['set', ['preferences', 'games', 'game-1002', 'favorite'], true]], JSON.stringify(fromRead[0].changes).slice(0, 400));
  assert.equal(await cards.locator("[aria-label='Unfavourite Game 2']").getAttribute('aria-pressed'), 'true');

  // Refused, the star stays as stored and the banner shows the core's text.
  await page.route('**/ipc/set_game_preferences', (route) =>
    route.fulfill({ status: 400, contentType: 'application/json', body: JSON.stringify('Library busy.') }));
  await cards.locator("[aria-label='Favourite Game 4']").click();
  await page.locator('.feedback.error', { hasText: 'Library busy.' }).waitFor();
  assert.equal(await cards.locator("[aria-label='Favourite Game 4']").getAttribute('aria-pressed'), 'false');
  await page.unroute('**/ipc/set_game_preferences');
});
