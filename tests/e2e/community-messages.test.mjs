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
const historyOf = (page) => page.getByRole('log', { name: 'Message history' });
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
  await historyOf(page).getByText('Any time.').waitFor();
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

const composerOf = (page) => page.getByRole('form', { name: 'Write a private message' });
const ACCOUNT_CHANGED = 'Your account changed. Earlier history is hidden; a private draft stays associated with its original account.';

test('a reply that is not the typed message keeps the exact request until the same one is confirmed', async () => {
  await community.connect('A');
  const { page, close } = await openMessages('screen=messages', { clock: true });
  await inboxRow(page, 'Cy Moss').click();
  await historyOf(page).getByText('Any time.').waitFor();
  const composer = composerOf(page);
  const box = composer.getByPlaceholder('Write a message…');
  messages.intercept('POST', 'send', async (req) => ({ status: 200, body: { id: 'msg-other', conversationId: withCy.id, body: 'Something else' } }));
  await box.fill('  The notes are in the wiki now.  ');
  await composer.getByRole('button', { name: 'Send message' }).click();
  await composer.getByRole('button', { name: 'Retry same message' }).waitFor();
  assert.equal(await box.getAttribute('readonly'), '');
  await composer.getByText('Message outcome unconfirmed · details').click();
  await composer.getByText('The saved message could not be confirmed. Keep this request for recovery.').waitFor();
  assert.equal(messages.requests('GET', 'request').length, 1);
  await screenshotBoth(page, 'messages-recovery');

  messages.release('POST', 'send');
  await composer.getByRole('button', { name: 'Retry same message' }).click();
  await page.getByText('Message saved. Delivery and read state update only after the other participant acknowledges it.').waitFor();
  const sends = messages.requests('POST', 'send');
  assert.equal(sends.length, 2);
  assert.deepEqual(sends[1].body, sends[0].body);
  assert.equal(sends[1].body.body, '  The notes are in the wiki now.  ');
  assert.equal(await box.inputValue(), '');
  const own = page.locator('.message-bubble.self').filter({ hasText: 'The notes are in the wiki now.' });
  await own.getByText('Sent', { exact: true }).waitFor();

  // The other side reads it: the next watch turns the label without reloading the history.
  withCy.readThrough['cy-moss'] = withCy.messages.at(-1).seq;
  const threads = messages.requests('GET', 'thread').length;
  await page.clock.runFor(5000);
  await own.getByText('Read', { exact: true }).waitFor();
  assert.equal(messages.requests('GET', 'thread').length, threads);
  await close(['message_request']);
});

test('a new conversation starts from a handle once the first message is saved', async () => {
  await community.connect('A');
  const { page, close } = await openMessages('screen=messages&profile=dee-park');
  const lookup = page.getByRole('dialog', { name: 'New private conversation' });
  await lookup.getByText('@dee-park').waitFor();
  assert.equal(messages.requests('GET', 'lookup').at(-1).query.handle, 'dee-park');
  await screenshotBoth(page, 'messages-lookup');
  await lookup.getByRole('button', { name: 'Start conversation' }).click();
  await page.getByText('This conversation starts when your first message is saved. Review the contact identity you share below.').waitFor();
  const composer = composerOf(page);
  await composer.getByPlaceholder('Write a message…').fill('Hello Dee, your texture notes helped a lot.');
  const send = composer.getByRole('button', { name: 'Send message' });
  assert.equal(await send.isDisabled(), true);
  await composer.getByText('Project context (optional)').click();
  await composer.getByLabel('Project context').selectOption('openmw');
  await composer.locator('summary', { hasText: 'OpenMW' }).waitFor();
  await composer.getByLabel(/Share my contact name and handle/).check();
  await send.click();
  await page.getByText('Message saved. Delivery and read state update only after the other participant acknowledges it.').waitFor();
  const sent = messages.requests('POST', 'send').at(-1).body;
  assert.equal(sent.recipientId, 'member-dee-park');
  assert.equal(sent.projectId, 'openmw');
  assert.equal(sent.shareIdentity, true);
  await inboxRow(page, 'Dee Park').waitFor();
  await page.locator('.message-bubble.self .message-project').getByText('OpenMW').waitFor();
  assert.equal(await composer.getByLabel(/Share my contact name and handle/).count(), 0);

  // A member who takes messages from friends only cannot be started with; a bad handle says why.
  await page.getByRole('button', { name: 'New message' }).first().click();
  await lookup.getByLabel('Handle or profile link').fill('@Eli-Ford');
  await lookup.getByRole('button', { name: 'Find member' }).click();
  await lookup.getByText('This member accepts messages only from friends.').waitFor();
  assert.equal(await lookup.getByRole('button', { name: 'Start conversation' }).isDisabled(), true);
  await lookup.getByLabel('Handle or profile link').fill('ab');
  await lookup.getByRole('button', { name: 'Find member' }).click();
  await lookup.getByText('Enter a handle with 4–32 lowercase letters, numbers or hyphens.').waitFor();
  await close();
});

test('another account hides the inbox and keeps a written draft for its own; 401 and 404 close what they must', async () => {
  await community.connect('A');
  const { page, close } = await openMessages('screen=messages', { clock: true });
  await page.getByRole('button', { name: 'New message' }).first().click();
  const lookup = page.getByRole('dialog', { name: 'New private conversation' });
  await lookup.getByLabel('Handle or profile link').fill('fay-wren');
  community.service.editProfile('fay-wren', { dmPolicy: 'everyone' });
  await lookup.getByRole('button', { name: 'Find member' }).click();
  await lookup.getByRole('button', { name: 'Start conversation' }).click();
  const composer = composerOf(page);
  const box = composer.getByPlaceholder('Write a message…');
  await box.fill('A thought for Fay, half written.');

  await community.connect('B');
  await page.clock.runFor(5000);
  await page.getByText(ACCOUNT_CHANGED).waitFor();
  await composer.getByText('Your account changed. This draft belongs to Ann Lee. Reconnect that account, or discard the draft before switching conversations.').waitFor();
  assert.equal(await composer.getByRole('button', { name: 'Send message' }).isDisabled(), true);
  assert.equal(await page.locator('.messages.has-orphan-draft').count(), 1);
  await inboxRow(page, 'Ann Lee').waitFor();
  await screenshotBoth(page, 'messages-other-account');

  await community.connect('A');
  await page.clock.runFor(5000);
  await page.getByRole('button', { name: 'Restore conversation' }).click();
  await page.getByText('Conversation restored for the original account. Your draft is kept; nothing was sent.').waitFor();
  assert.equal(messages.requests('GET', 'lookup').at(-1).query.recipientId, 'member-fay-wren');
  assert.equal(await box.inputValue(), 'A thought for Fay, half written.');
  assert.equal(await composer.getByRole('button', { name: 'Send message' }).isDisabled(), true);
  await composer.getByLabel(/Share my contact name and handle/).check();
  assert.equal(await composer.getByRole('button', { name: 'Send message' }).isDisabled(), false);
  assert.equal(messages.requests('POST', 'send').filter((r) => r.body.recipientId === 'member-fay-wren').length, 0);
  await box.fill('');

  // A conversation the service no longer shows closes; an ended session resets the inbox.
  await inboxRow(page, 'Cy Moss').click();
  await historyOf(page).getByText('Any time.').waitFor();
  messages.intercept('GET', 'watch', async () => ({ status: 404, body: { error: 'This conversation is not available.', code: 'not_found' } }));
  await page.clock.runFor(5000);
  await page.getByRole('alert').getByText('This conversation is not available.').waitFor();
  await page.getByRole('heading', { name: 'Start with a hello.' }).waitFor();
  messages.release('GET', 'watch');
  messages.intercept('GET', 'snapshot', async () => ({ status: 401, body: { error: 'Your Messages session ended. Connect again.', code: 'unauthorised' } }));
  await page.getByRole('button', { name: 'Refresh inbox' }).click();
  await page.getByRole('alert').getByText('Your Messages session ended. Connect again.').waitFor();
  await page.getByText('Your inbox could not open.').waitFor();
  assert.equal(await page.getByRole('region', { name: 'Conversations' }).count(), 0);
  messages.release('GET', 'snapshot');
  await close(['message_request']);
});

test('a block whose reply is lost is found saved; a reused request key is not looked up; reports and their review', async () => {
  await community.connect('A');
  const { page, close } = await openMessages();
  await inboxRow(page, 'Bo Rae').click();
  await historyOf(page).getByText('Ping me when the guide is up.').waitFor();
  await page.getByRole('button', { name: 'Block member' }).click();
  const block = page.getByRole('dialog', { name: 'Block this member?' });
  await block.getByText('New messages and friend requests stop in both directions.', { exact: false }).waitFor();
  messages.intercept('POST', 'block', async (req, next) => {
    await next();
    return DROP;
  });
  await block.getByRole('button', { name: 'Block member' }).click();
  await page.getByText('Your earlier action was saved. The conversation shows its current state.').waitFor();
  messages.release('POST', 'block');
  assert.equal(messages.requests('GET', 'request').at(-1).query.key, messages.requests('POST', 'block')[0].body.requestKey);
  await page.getByText('Messages are unavailable while a block is in place.').waitFor();
  await page.getByRole('button', { name: 'Unblock member' }).click();
  await page.getByRole('dialog', { name: 'Unblock this member?' }).getByRole('button', { name: 'Unblock member' }).click();
  await page.getByText('Member unblocked. No friendship was restored.').waitFor();
  await page.getByRole('button', { name: 'Block member' }).waitFor();

  const received = page.locator('.message-bubble.peer').filter({ hasText: 'Ping me when the guide is up.' });
  await received.getByRole('button', { name: 'Report message' }).click();
  const report = page.getByRole('dialog', { name: 'Report message privately' });
  await report.locator('.message-report-quote').getByText('Ping me when the guide is up.').waitFor();
  const send = report.getByRole('button', { name: 'Send private report' });
  await report.getByLabel('Reason for reporting').fill('x'.repeat(19));
  assert.equal(await send.isDisabled(), true);
  await report.getByLabel('Reason for reporting').fill('Keeps asking for my account password.');
  messages.intercept('POST', 'report', async () => ({ status: 409, body: { error: 'This request key was used for another request.', code: 'request_changed' } }));
  const lookups = messages.requests('GET', 'request').length;
  await send.click();
  await report.getByText('This request key was used for another request.').waitFor();
  assert.equal(messages.requests('GET', 'request').length, lookups);
  messages.release('POST', 'report');
  await send.click();
  await page.getByText('Your selected message was reported privately.').waitFor();

  await page.getByRole('button', { name: 'Review message reports' }).click();
  const queue = page.getByRole('dialog', { name: 'Private message reports' });
  await queue.getByText('Keeps asking for my account password.').waitFor();
  await screenshotBoth(page, 'messages-report-queue');
  await queue.getByRole('button', { name: 'Resolve with note' }).click();
  const review = page.getByRole('dialog', { name: 'Review reported message' });
  await review.getByLabel('Decision note').fill('Warned them');
  assert.equal(await review.getByRole('button', { name: 'Save review decision' }).isDisabled(), false);
  await review.getByRole('button', { name: 'Save review decision' }).click();
  await page.getByText('Your review decision is saved.').waitFor();
  assert.deepEqual(messages.requests('POST', 'moderate')[0].body.decision, 'resolve');
  await close(['message_request']);
});

test('service text stays text, a reply without lists shows empty states, and no link opens on its own', async () => {
  await community.connect('B');
  messages.addConversation('bo-rae', 'gus-hale', [
    { from: 'gus-hale', body: '<img src=x onerror=alert(1)> <b>bold</b> javascript:alert(1) http://plain.example/x' },
  ], { read: { 'bo-rae': 1 } });
  const { page, close } = await openMessages();
  await inboxRow(page, 'Gus Hale').click();
  const body = page.locator('.message-bubble.peer .forum-body');
  await body.waitFor();
  assert.equal(await body.textContent(), '<img src=x onerror=alert(1)> <b>bold</b> javascript:alert(1) http://plain.example/x');
  assert.equal(await body.locator('a, img, b').count(), 0);
  assert.deepEqual(await community.opened(), []);

  messages.intercept('GET', 'snapshot', async (req, next) => {
    const answer = await next();
    const { items, ...rest } = answer.body;
    return { status: 200, body: rest };
  });
  messages.intercept('GET', 'thread', async (req, next) => {
    const answer = await next();
    const { items, ...rest } = answer.body;
    return { status: 200, body: rest };
  });
  await page.getByRole('button', { name: 'Search' }).click();
  await page.getByText('No conversations yet.').waitFor();
  await page.getByRole('button', { name: 'Find a member' }).waitFor();
  messages.release('GET', 'snapshot');
  await page.getByRole('button', { name: 'Search' }).click();
  await inboxRow(page, 'Ann Lee').click();
  await page.locator('.message-thread-person').getByText('Ann Lee').waitFor();
  assert.equal(await page.locator('.message-bubble').count(), 0);
  messages.release('GET', 'thread');
  await close();
});

test('the keyboard alone opens a conversation, writes lines, sends and goes back in the narrow window', async () => {
  await community.connect('A');
  const { page, close } = await openMessages();
  await page.setViewportSize({ width: 900, height: 640 });
  await page.getByPlaceholder('Find a conversation…').focus();
  await page.keyboard.press('Tab');
  for (let step = 0; step < 8; step += 1) {
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement?.textContent.includes('Cy Moss'))) break;
  }
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('message-conversation')), true);
  await page.keyboard.press('Enter');
  await historyOf(page).getByText('Any time.').waitFor();
  await screenshotBoth(page, 'messages-conversation');
  await page.setViewportSize({ width: 900, height: 640 });
  const box = composerOf(page).getByPlaceholder('Write a message…');
  await box.focus();
  await page.keyboard.type('First line');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('second line');
  assert.equal(await box.inputValue(), 'First line\nsecond line');
  await page.keyboard.press('Enter');
  await page.getByText('Message saved. Delivery and read state update only after the other participant acknowledges it.').waitFor();
  assert.equal(messages.requests('POST', 'send').at(-1).body.body, 'First line\nsecond line');
  await waitFor(async () => (await box.inputValue()) === '' && (await page.evaluate(() => document.activeElement?.tagName)) === 'TEXTAREA',
    'the emptied field keeps the focus');

  await page.getByRole('button', { name: '← Inbox' }).focus();
  await page.keyboard.press('Enter');
  await page.getByRole('region', { name: 'Conversations' }).waitFor();
  await page.getByRole('button', { name: 'New message' }).first().focus();
  await page.keyboard.press('Enter');
  const lookup = page.getByRole('dialog', { name: 'New private conversation' });
  await waitFor(() => page.evaluate(() => document.activeElement?.getAttribute('autocomplete') === 'off'), 'the handle field to take the focus');
  await page.keyboard.press('Escape');
  await waitFor(async () => (await lookup.count()) === 0, 'the lookup to close');
  await screenshotBoth(page, 'messages-inbox');
  await close();
});

test('a private contact\'s conversation pages from its first unread message, back, forward and to the latest', async () => {
  await community.connect('A');
  const long = messages.addConversation('ann-lee', 'hal-ito', Array.from({ length: 10 }, (_, i) => ({
    from: i % 3 ? 'hal-ito' : 'ann-lee', body: `Note ${i + 1} about the save format.` })), { read: { 'ann-lee': 2, 'hal-ito': 10 }, shared: ['ann-lee'] });
  const { page, close } = await openMessages('screen=messages', { focused: false, clock: true });
  await inboxRow(page, 'Hal Ito').click();
  const history = historyOf(page);
  const notes = async () => (await history.locator('.forum-body').allTextContents()).map((text) => Number(/Note (\d+)/.exec(text)?.[1]));
  await history.getByText('Note 5 about the save format.').waitFor();
  assert.deepEqual(await notes(), [2, 3, 4, 5]);
  await page.locator('.message-thread-person').getByText('Private profile · contact identity only').waitFor();
  assert.equal(await page.locator('.message-thread-head').getByRole('button', { name: 'Profile ↗' }).count(), 0);

  await history.getByRole('button', { name: 'Earlier messages' }).click();
  await history.getByText('Note 1 about the save format.').waitFor();
  assert.deepEqual(await notes(), [1]);
  assert.equal(await history.getByRole('button', { name: 'Earlier messages' }).count(), 0);
  await history.getByRole('button', { name: 'Newer messages' }).click();
  await history.getByText('Note 5 about the save format.').waitFor();
  assert.deepEqual(await notes(), [2, 3, 4, 5]);
  await history.getByRole('button', { name: 'Go to latest' }).click();
  await history.getByText('Note 10 about the save format.').waitFor();
  assert.deepEqual(await notes(), [7, 8, 9, 10]);
  assert.deepEqual(messages.requests('GET', 'thread').slice(-4).map((r) => r.query), [
    { id: long.id, focus: 'unread' }, { id: long.id, before: '2' }, { id: long.id, after: '1' }, { id: long.id }]);

  // Following the latest while the window is not focused: a newer message is offered, not loaded.
  messages.arrive(long, 'hal-ito', 'Note 11, just now.');
  await page.clock.runFor(5000);
  const bar = page.locator('.message-new-notice');
  await bar.getByText('Newer messages available').waitFor();
  assert.equal(await history.getByText('Note 11, just now.').count(), 0);
  await bar.getByRole('button', { name: 'Go to latest' }).click();
  await history.getByText('Note 11, just now.').waitFor();
  await close();
});
