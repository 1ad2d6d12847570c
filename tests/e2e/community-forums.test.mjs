// The Discussions screen against the real launcher and the fake web service: reading signed out,
// service text that must stay text, quoting and leaving a draft, a reply whose answer is lost
// after it was saved, an edit that meets a newer revision, paging replies, watching for
// activity, deleting, locking and the moderators' queue.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DROP, screenshotBoth, startCommunity } from './community/session.mjs';
import { addForums } from './community/fake-forums.mjs';
import { waitFor } from './harness.mjs';

let community;
let forums;
let hostile;
let helpful;
before(async () => {
  community = await startCommunity();
  forums = addForums(community.service, { replyPage: 3 });
  forums.addThread({ title: 'Shipwright audio crackles on Linux', body: 'Audio pops every few seconds after the latest build.',
    author: 'cy-moss', projectId: 'shipwright', kind: 'bug', platform: 'Linux', versionLabel: 'v9.0.2' });
  hostile = forums.addThread({
    title: 'Widescreen patch for Majora', kind: 'question', author: 'bo-rae', projectId: 'zelda64',
    body: '<b>bold</b> <img src=x onerror=alert(1)> javascript:alert(1) http://plain.example/x and https://example.org/guide.',
    replies: [
      { author: 'cy-moss', body: 'Try the 21:9 option.\n```\n> not a quote\n```' },
      { author: 'gus-hale', body: 'Spam', status: 'hidden' },
      { author: 'ann-lee', body: 'The answer: set aspect to auto.' },
      { author: 'dee-park', body: 'Thanks, that worked!' },
      { author: 'eli-ford', body: 'Mine too.' },
    ],
  });
  const answer = forums.thread(hostile).posts[2];
  Object.assign(forums.thread(hostile), { acceptedPostId: answer.id, resolved: true });
  helpful = forums.addThread({ title: 'Best texture pack for OpenMW', body: 'Which pack keeps the original mood best?',
    author: 'ann-lee', projectId: 'openmw', replies: [{ author: 'bo-rae', body: 'The one with the muted palette.' }] });
});
after(async () => {
  await community?.stop();
});

const rows = (page) => page.locator('.forum-thread-row .forum-row-title').allTextContents();
// Presses `key` until `reached()` holds, at most `limit` times, and fails naming `what` at once
// when the focus never gets there (rather than running on from the wrong control).
async function pressUntil(page, key, reached, what, limit) {
  for (let step = 0; step < limit && !(await reached()); step += 1) await page.keyboard.press(key);
  if (!(await reached())) throw new Error(`${key} did not reach ${what}`);
}

async function openForums(query = 'screen=forums', { clock = false } = {}) {
  const opened = await community.openPage('', {});
  if (clock) await opened.page.clock.install();
  await opened.goto(query);
  return opened;
}

test('signed out it reads discussions, keeps service text as text and asks to sign in to reply', async () => {
  await community.disconnect();
  const { page, close } = await openForums('screen=forums&project=not-in-the-catalogue');
  await page.getByRole('heading', { name: 'Every classic has a conversation.' }).waitFor();
  await page.locator('.forum-thread-row').nth(2).waitFor();
  assert.equal(await page.getByLabel('Project').inputValue(), '');
  await page.getByLabel('Show').selectOption('mine');
  const connect = page.getByRole('dialog', { name: 'Connect community access' });
  await connect.waitFor();
  await connect.getByRole('button', { name: 'Cancel connection' }).click();
  assert.equal(await page.getByLabel('Show').inputValue(), 'all');
  await screenshotBoth(page, 'forums-directory');

  await page.getByRole('button', { name: 'Widescreen patch for Majora', exact: true }).click();
  const opening = page.locator('#forum-post-' + hostile);
  await opening.waitFor();
  const body = opening.locator('.forum-body');
  assert.equal(await body.locator('b, img').count(), 0);
  assert.equal(await body.textContent(),
    '<b>bold</b> <img src=x onerror=alert(1)> javascript:alert(1) http://plain.example/x and https://example.org/guide.');
  assert.deepEqual(await body.locator('a').evaluateAll((links) => links.map((a) => a.getAttribute('href'))), ['https://example.org/guide']);
  await page.getByText('This reply was removed by moderation.').waitFor();
  await page.getByText('✓ The discussion author or moderator marked an answer.').waitFor();
  await page.getByRole('button', { name: 'Sign in to reply' }).waitFor();
  await screenshotBoth(page, 'forums-thread');
  await body.locator('a').click();
  await waitFor(async () => (await community.opened()).includes('https://example.org/guide'), 'the opener');
  assert.deepEqual(await community.opened(), ['https://example.org/guide']);

  // Earlier and later pages each keep the other cursor.
  await page.getByRole('button', { name: 'Load more replies' }).click();
  await page.getByText('Mine too.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Load more replies' }).count(), 0);
  await page.getByRole('button', { name: 'Jump to latest' }).click();
  await page.getByRole('button', { name: 'Load earlier replies' }).waitFor();
  await page.getByRole('button', { name: 'Load earlier replies' }).click();
  await page.getByText('Try the 21:9 option.').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Load earlier replies' }).count(), 0);
  assert.equal(forums.requests('POST', 'read').length, 0);
  await close();
});

test('a quoted reply is a draft at once; a saved reply whose answer is lost is recovered, not posted twice', async () => {
  await community.connect('A');
  const { page, close } = await openForums();
  await page.getByRole('button', { name: 'Shipwright audio crackles on Linux', exact: true }).click();
  await page.locator('.forum-original').getByRole('button', { name: 'Quote' }).click();
  const composer = page.getByRole('region', { name: 'Write a reply' });
  await composer.waitFor();
  assert.match(await composer.getByLabel('Reply').inputValue(), /^\n> Cy Moss wrote:\n> Audio pops every few seconds/);
  await page.getByRole('button', { name: '← All discussions' }).click();
  const keep = page.getByRole('dialog', { name: 'Keep your discussion draft?' });
  await keep.getByRole('button', { name: 'Keep editing' }).click();
  await composer.getByLabel('Reply').fill('Same here on Debian; switching the backend to PipeWire fixed it.');
  await screenshotBoth(page, 'forums-composer');

  forums.intercept('POST', 'reply', async (req, next) => {
    await next();
    return DROP;
  });
  await composer.getByRole('button', { name: 'Post reply' }).click();
  const saved = page.getByRole('dialog', { name: 'Your post was already saved' });
  await saved.getByText('Same here on Debian; switching the backend to PipeWire fixed it.').waitFor();
  await screenshotBoth(page, 'forums-saved-post');
  assert.equal(forums.requests('GET', 'lookup').length, 1);
  await saved.getByRole('button', { name: 'Open saved post' }).click();
  await page.getByText('Your saved post was recovered.').waitFor();
  assert.equal(forums.thread(forums.state.threads[0].id).posts.length, 1);
  forums.release('POST', 'reply');
  await close(['forum_request']);
});

test('an edit that meets a newer revision is reviewed and adopted; delete and lock; the queue', async () => {
  await community.connect('A');
  const { page, close } = await openForums();
  await page.getByRole('button', { name: 'Best texture pack for OpenMW', exact: true }).click();
  await page.getByRole('button', { name: 'Edit discussion' }).click();
  const editor = page.getByRole('region', { name: 'Edit your post' });
  await editor.getByLabel('Your post').fill('Which pack keeps the original mood best, and runs on a laptop?');
  forums.thread(helpful).revision += 1;
  await editor.getByRole('button', { name: 'Save changes' }).click();
  await editor.getByText('This discussion changed in another window (revision conflict). Your draft is still here.').waitFor();
  await editor.getByRole('button', { name: 'Review latest post, keep draft' }).click();
  const review = page.getByRole('dialog', { name: 'Review the latest post' });
  await review.getByRole('button', { name: 'Use latest revision for my draft' }).click();
  assert.equal(await editor.getByLabel('Your post').inputValue(), 'Which pack keeps the original mood best, and runs on a laptop?');
  await editor.getByRole('button', { name: 'Save changes' }).click();
  await page.getByText('Your changes are saved.').waitFor();

  await page.getByRole('button', { name: 'Lock discussion' }).click();
  const lock = page.getByRole('dialog', { name: 'Lock discussion' });
  await lock.getByLabel('Moderation reason').fill('Too short');
  assert.equal(await lock.getByRole('button', { name: 'Lock discussion' }).isDisabled(), true);
  await lock.getByLabel('Moderation reason').fill('Answered twice');
  await lock.getByRole('button', { name: 'Lock discussion' }).click();
  await page.getByText('Discussion locked.').waitFor();

  forums.intercept('POST', 'delete-thread', async () => ({ status: 409, body: { error: 'This discussion changed. Refresh it before deleting.' } }));
  await page.locator('.forum-original').getByRole('button', { name: 'Delete discussion' }).click();
  await page.getByRole('dialog', { name: 'Delete this discussion?' }).getByRole('button', { name: 'Delete discussion' }).click();
  await page.getByRole('alert').getByText('This discussion changed. Refresh it before deleting.').waitFor();
  forums.release('POST', 'delete-thread');
  await page.locator('.forum-original').getByRole('button', { name: 'Delete discussion' }).click();
  await page.getByRole('dialog', { name: 'Delete this discussion?' }).getByRole('button', { name: 'Delete discussion' }).click();
  await page.getByText('Your discussion was deleted.').waitFor();
  await page.getByRole('heading', { name: 'Every classic has a conversation.' }).waitFor();
  // The list shows what it held until its reload answers.
  await page.locator('.forum-thread-row .forum-row-title').filter({ hasText: /^Best texture pack for OpenMW$/ }).waitFor({ state: 'detached' });
  assert.equal((await rows(page)).includes('Best texture pack for OpenMW'), false);

  // A hidden report can be restored while hidden, not once someone else restored it.
  forums.state.reports.push({ id: 'report-x', targetType: 'post', targetId: forums.thread(hostile).posts[1].id, threadId: hostile,
    reason: 'Advertising in a help thread.', createdAt: '2026-11-20T10:00:00Z', status: 'resolved', decision: 'hide' });
  await page.getByRole('button', { name: 'Moderation' }).click();
  const queue = page.getByRole('dialog', { name: 'Discussion moderation' });
  await queue.getByRole('button', { name: 'Resolved reports' }).click();
  await queue.getByText('Advertising in a help thread.').waitFor();
  assert.equal(await queue.getByRole('button', { name: 'Restore content' }).isDisabled(), false);
  forums.thread(hostile).posts[1].status = 'active';
  await queue.getByRole('button', { name: 'Refresh queue' }).click();
  await waitFor(() => queue.getByRole('button', { name: 'Restore content' }).isDisabled(), 'a disabled restore');
  await close(['forum_request']);
});

test('after 20 seconds a changed post version or a failed watch shows new activity', async () => {
  await community.connect('B');
  const { page, close } = await openForums('screen=forums', { clock: true });
  await page.getByRole('button', { name: 'Shipwright audio crackles on Linux', exact: true }).click();
  await page.locator('.forum-original').waitFor();
  await page.clock.runFor(20000);
  await waitFor(() => forums.requests('GET', 'watch').length >= 1, 'a watch');
  assert.equal(await page.getByText('New activity in this discussion.').count(), 0);
  forums.state.threads[0].postVersion += 1;
  await page.clock.runFor(20000);
  await page.getByText('New activity in this discussion.').waitFor();
  await page.getByRole('button', { name: 'Review latest' }).click();
  await waitFor(async () => (await page.getByText('New activity in this discussion.').count()) === 0, 'the bar to go');
  forums.intercept('GET', 'watch', async () => ({ status: 503, body: { error: 'Try later.' } }));
  await page.clock.runFor(20000);
  await page.getByText('New activity in this discussion.').waitFor();
  forums.release('GET', 'watch');
  await close(['forum_request']);
});

test('offline nothing is sent and the reason is shown', async () => {
  await community.connect('A');
  await community.setOffline(true);
  community.service.clearRequests();
  const { page, close } = await openForums();
  await page.getByText('Discussions need an internet connection. Turn off offline mode in Settings to reconnect.').waitFor();
  assert.equal(forums.requests('GET', 'snapshot').length, 0);
  await community.setOffline(false);
  await close();
});

test('an edit of a reply that meets a newer revision is reviewed and saved on the latest one', async () => {
  await community.connect('A');
  const { page, close } = await openForums();
  await page.getByRole('button', { name: 'Widescreen patch for Majora', exact: true }).click();
  const reply = forums.thread(hostile).posts[2];
  const post = page.locator(`#forum-post-${reply.id}`);
  await post.getByRole('button', { name: 'Edit reply' }).click();
  const editor = page.getByRole('region', { name: 'Edit your post' });
  await editor.getByLabel('Reply').fill('The answer: set aspect to auto, then restart the game.');
  reply.revision += 1;
  await editor.getByRole('button', { name: 'Save changes' }).click();
  await editor.getByText('This reply changed in another window (revision conflict). Your draft is still here.').waitFor();
  await editor.getByRole('button', { name: 'Review latest post, keep draft' }).click();
  const review = page.getByRole('dialog', { name: 'Review the latest post' });
  await review.getByText('The answer: set aspect to auto.').waitFor();
  await review.getByRole('button', { name: 'Use latest revision for my draft' }).click();
  assert.equal(await editor.getByLabel('Reply').inputValue(), 'The answer: set aspect to auto, then restart the game.');
  await editor.getByRole('button', { name: 'Save changes' }).click();
  await page.getByText('Your changes are saved.').waitFor();
  const edits = forums.requests('POST', 'edit-post');
  assert.deepEqual(edits.map((r) => r.body.revision), [1, 2]);
  assert.equal(edits[1].body.body, edits[0].body.body);
  await post.getByText('The answer: set aspect to auto, then restart the game.').waitFor();
  await close(['forum_request']);
});

test('replies without a list and a directory without one show their empty states', async () => {
  await community.connect('B');
  const { page, close } = await openForums();
  forums.intercept('GET', 'thread', async (req, next) => {
    const { posts, ...rest } = (await next()).body;
    return { status: 200, body: rest };
  });
  await page.getByRole('button', { name: 'Widescreen patch for Majora', exact: true }).click();
  await page.locator(`#forum-post-${hostile}`).getByText('https://example.org/guide').waitFor();
  assert.equal(await page.locator('.forum-post:not(.forum-original)').count(), 0);
  forums.release('GET', 'thread');
  forums.intercept('GET', 'snapshot', async (req, next) => {
    const { items, ...rest } = (await next()).body;
    return { status: 200, body: rest };
  });
  await page.getByRole('button', { name: '← All discussions' }).click();
  await page.getByRole('heading', { name: 'The next good conversation starts here.' }).waitFor();
  forums.release('GET', 'snapshot');
  await close();
});

test('the keyboard alone opens a discussion, writes with the composer tools and leaves through the draft dialog', async () => {
  await community.connect('B');
  const { page, close } = await openForums();
  // Tabbing starts once the list it walks through is there: on a loaded machine the replies can
  // come after the page's first paint, and the walk would pass an empty list.
  await page.locator('.forum-thread-row', { hasText: 'Shipwright audio crackles on Linux' }).waitFor();
  await page.getByLabel('Search discussions').focus();
  const active = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') || document.activeElement?.textContent || '');
  await pressUntil(page, 'Tab', async () => (await active()).startsWith('Shipwright audio crackles'), 'Shipwright audio crackles', 12);
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: 'Shipwright audio crackles on Linux' }).waitFor();
  await waitFor(async () => (await active()) === 'Shipwright audio crackles on Linux', 'the heading to take the focus');
  await pressUntil(page, 'Tab', async () => (await active()) === 'Write a reply', 'Write a reply', 12);
  await page.keyboard.press('Enter');
  const composer = page.getByRole('region', { name: 'Write a reply' });
  const reply = composer.getByLabel('Reply');
  await reply.waitFor();
  await pressUntil(page, 'Tab', async () => (await reply.evaluate((node) => node === document.activeElement)), 'the reply field', 12);
  await page.keyboard.type('Line one');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Line three');
  assert.equal(await reply.inputValue(), 'Line one\n\nLine three');
  await pressUntil(page, 'Shift+Tab', async () => (await active()) === 'Wrap selection in a code block', 'Wrap selection in a code block', 6);
  await page.keyboard.press('Enter');
  await waitFor(async () => (await reply.inputValue()).endsWith('\n```\ncode or log excerpt\n```\n'), 'the code block');
  // The tools stand above the field, which has the focus back after the insertion.
  await pressUntil(page, 'Shift+Tab', async () => (await active()) === 'Preview', 'Preview', 6);
  await page.keyboard.press('Enter');
  await composer.getByText('Preview · not posted').waitFor();
  await composer.locator('.forum-body pre').getByText('code or log excerpt').waitFor();
  await page.keyboard.press('Enter');
  await reply.waitFor();
  await pressUntil(page, 'Tab', async () => (await active()) === 'Cancel', 'Cancel', 12);
  await page.keyboard.press('Enter');
  const keep = page.getByRole('dialog', { name: 'Keep your discussion draft?' });
  await keep.waitFor();
  await pressUntil(page, 'Tab', async () => (await active()) === 'Discard draft', 'Discard draft', 4);
  await page.keyboard.press('Enter');
  await waitFor(async () => (await composer.count()) === 0, 'the composer to close');
  await close();
});
