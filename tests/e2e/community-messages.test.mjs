// The Messages screen against the real launcher and the fake web service: signed out, offline
// and a failing inbox; how often the inbox and an open conversation are asked; opening at the
// first unread message and acknowledging what was seen; sending with a reply that must be the
// message; a new conversation found by handle; an account switch with a draft; actions whose
// reply is lost; the moderators' queue; service text that must stay text; the keyboard alone.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { DROP, screenshotBoth, startCommunity } from './community/session.mjs';
import { addMessages } from './community/fake-messages.mjs';
import { waitFor } from './harness.mjs';

let community;
let messages;
let withBo;
let withCy;
before(async () => {
  community = await startCommunity();
  messages = addMessages(community.service, { threadPage: 4 });
  community.service.editProfile('dee-park', { dmPolicy: 'everyone' });
  withBo = messages.addConversation('ann-lee', 'bo-rae', [
    { from: 'ann-lee', body: 'Did the widescreen patch work for you?' },
    { from: 'bo-rae', body: 'Yes, after setting the aspect to auto.' },
    { from: 'ann-lee', body: 'Great, I will add it to the guide.' },
    { from: 'bo-rae', body: 'One more thing: the HUD needs the second option.', projectId: 'zelda64' },
    { from: 'bo-rae', body: 'And the cutscenes stay 16:9, which is intended.' },
    { from: 'bo-rae', body: 'Ping me when the guide is up.' },
  ], { read: { 'ann-lee': 3, 'bo-rae': 3 }, shared: ['ann-lee', 'bo-rae'] });
  withCy = messages.addConversation('ann-lee', 'cy-moss', [
    { from: 'cy-moss', body: 'Thanks for the engine notes.' },
    { from: 'ann-lee', body: 'Any time.' },
  ], { read: { 'ann-lee': 2, 'cy-moss': 2 }, shared: ['ann-lee', 'cy-moss'] });
});
after(async () => {
  await community?.stop();
});

// The page decides on focus and visibility as a browser window would; tests steer both.
async function openMessages(query = 'screen=messages', { clock = false, focused = true } = {}) {
  const opened = await community.openPage('', {});
  await opened.page.addInitScript((startFocused) => {
    window.testFocus = startFocused;
    window.testVisibility = 'visible';
    Document.prototype.hasFocus = () => window.testFocus;
    Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => window.testVisibility });
  }, focused);
  if (clock) await opened.page.clock.install();
  await opened.goto(query);
  await opened.page.locator('.messages[data-message-ready="ready"]').waitFor();
  return opened;
}
const focusWindow = (page, focused) => page.evaluate((value) => {
  window.testFocus = value;
  window.dispatchEvent(new Event(value ? 'focus' : 'blur'));
}, focused);
const acks = (read) => messages.requests('POST', 'ack').filter((r) => r.body.read === read);
const inboxRow = (page, name) => page.getByRole('button', { name: new RegExp(`^${name}`) });

test('signed out, with a failing inbox and offline it says why and sends nothing it need not', async () => {
  await community.disconnect();
  let opened = await openMessages();
  await opened.page.getByText('Sign in to exchange private messages. Your inbox is never public.').waitFor();
  await opened.page.getByRole('main').getByRole('button', { name: 'Connection', exact: true }).first().waitFor();
  await opened.close();

  await community.connect('A');
  messages.intercept('GET', 'snapshot', async () => ({ status: 503, body: { error: 'Messages are resting. Try again soon.', code: 'unavailable' } }));
  opened = await openMessages();
  const alert = opened.page.getByRole('alert');
  await alert.getByText('Messages are resting. Try again soon.').waitFor();
  await opened.page.getByText('Your inbox could not open.').waitFor();
  messages.release('GET', 'snapshot');
  await alert.getByRole('button', { name: 'Refresh inbox' }).click();
  await inboxRow(opened.page, 'Bo Rae').waitFor();
  assert.equal(await opened.page.getByRole('alert').count(), 0);
  await opened.close(['message_request']);

  await community.setOffline(true);
  community.service.clearRequests();
  opened = await openMessages();
  await opened.page.getByText('Messages need an internet connection. Turn off offline mode in Settings to reconnect.').waitFor();
  assert.equal(messages.requests().length, 0);
  await community.setOffline(false);
  await opened.close();
});

test('the inbox is asked every 5 seconds, then every 20 while a conversation is watched every 5', async () => {
  await community.connect('A');
  const { page, close } = await openMessages('screen=messages', { clock: true });
  community.service.clearRequests();
  await page.clock.runFor(15000);
  await waitFor(() => messages.requests('GET', 'snapshot').length === 3, 'three quiet inbox loads');

  await inboxRow(page, 'Cy Moss').click();
  await page.getByText('Any time.').waitFor();
  community.service.clearRequests();
  for (let tick = 1; tick <= 4; tick += 1) {
    await page.clock.runFor(5000);
    await waitFor(() => messages.requests('GET', 'watch').length === tick, `watch ${tick}`);
  }
  // The conversation's own load counted as the inbox's last success until the read acknowledgement's reload.
  const snapshots = messages.requests('GET', 'snapshot').length;
  assert.ok(snapshots <= 2, `the inbox was asked ${snapshots} times in 20 seconds`);
  await close();
});

test('three unread messages open at the first after the marker; reading is acknowledged once, when seen', async () => {
  await community.connect('A');
  const { page, close } = await openMessages('screen=messages', { focused: false });
  community.service.clearRequests();
  await inboxRow(page, 'Bo Rae').click();
  const history = page.getByRole('log', { name: 'Message history' });
  await history.getByText('Ping me when the guide is up.').waitFor();
  const shown = await history.locator('.message-row').evaluateAll((rows) => rows.map((row) => row.textContent));
  assert.equal(shown.length, 4);
  assert.match(shown[0], /^You.*Great, I will add it to the guide\./);
  assert.match(shown[1], /^Unread messages.*Bo Rae.*Zelda 64: Recompiled.*One more thing/);
  assert.equal(await history.getByText('Unread messages').count(), 1);
  assert.equal((await messages.requests('GET', 'thread'))[0].query.focus, 'unread');

  // Delivery at once; reading only once the end of the history is in view and the window has the focus.
  await waitFor(() => acks(false).length === 1, 'the delivery acknowledgement');
  await history.evaluate((node) => {
    node.scrollTop = node.scrollHeight;
  });
  await page.waitForTimeout(300);
  assert.equal(acks(true).length, 0);
  messages.intercept('POST', 'ack', async () => ({ status: 503, body: { error: 'Try later.', code: 'unavailable' } }));
  await focusWindow(page, true);
  await waitFor(() => acks(true).length === 1, 'a read acknowledgement');
  messages.release('POST', 'ack');
  await focusWindow(page, false);
  await focusWindow(page, true);
  await waitFor(() => acks(true).length === 2, 'the failed acknowledgement again');
  await focusWindow(page, false);
  await focusWindow(page, true);
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await page.getByText('All caught up').waitFor();
  assert.equal(acks(true).length, 2);
  assert.deepEqual(acks(true)[1].body, { conversationId: withBo.id, messageId: withBo.messages[5].id, read: true, accountKey: 'account-a' });
  await close(['message_request']);
});
