// The Friends screen against the real launcher and the fake web service: connecting with the
// right code, lists and their paging and polls, mutations whose answers are lost, refused or
// unknown, account switches under open dialogs, the blocked view, and failures before sending.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ACCOUNTS, DROP, screenshotBoth, startCommunity } from './community/session.mjs';
import { waitFor } from './harness.mjs';

let community;
let service;
before(async () => {
  community = await startCommunity({ pageSize: 2 });
  service = community.service;
  service.addRelationship('ann-lee', 'cy-moss');
  service.addRelationship('gus-hale', 'ann-lee');
  service.addRelationship('ann-lee', 'eli-ford');
  service.addRelationship('dee-park', 'ann-lee', 'pending');
  service.addBlock('ann-lee', 'hal-ito');
});
after(async () => {
  await community?.stop();
});

const POLL_MS = 20000;
const names = (page) => page.locator('.friend-row .friend-name').allTextContents();
const tab = (page, name) => page.getByRole('group', { name: 'Friends views' }).getByRole('button', { name: new RegExp(`^${name}`) });
const snapshotsOf = (view) => service.requests('GET', '/api/friends/snapshot').filter((r) => r.query.view === view);

async function openFriends(query = 'screen=friends', { clock = false } = {}) {
  const opened = await community.openPage('', {});
  if (clock) await opened.page.clock.install();
  await opened.goto(query);
  return opened;
}

test('signed out it asks to sign in; a code without Friends access says so; the account page opens outside', async () => {
  await community.disconnect();
  const { page, close } = await openFriends();
  await page.getByRole('heading', { name: 'Your friends belong here.' }).waitFor();
  await page.getByRole('button', { name: 'Sign in / account' }).click();
  const dialog = page.getByRole('dialog', { name: 'Connect Friends access' });
  await dialog.getByRole('button', { name: 'Open account page ↗' }).click();
  await waitFor(async () => (await community.opened()).includes('https://community.marrowvista.games/friends'), 'the Friends page');
  await dialog.getByLabel('One-time connection code').fill(ACCOUNTS.C.code);
  await dialog.getByRole('button', { name: 'Connect securely' }).click();
  await dialog.getByRole('alert').waitFor();
  assert.equal(await dialog.getByRole('alert').textContent(),
    'This code does not include Friends access. Create a new code from the correct account page.');
  // The page reloaded behind the dialog with the new connection.
  await dialog.getByRole('button', { name: 'Cancel connection' }).click();
  await page.getByRole('heading', { name: 'Connect Friends access.' }).waitFor();
  await page.getByRole('button', { name: 'Connect Friends access' }).first().click();
  await dialog.getByLabel('One-time connection code').fill(ACCOUNTS.A.code);
  await dialog.getByRole('button', { name: 'Connect securely' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.getByText('Connected as Ann Lee @ann-lee').waitFor();
  assert.deepEqual(await names(page), ['Cy Moss', 'Gus Hale']);
  await screenshotBoth(page, 'friends-list');

  await page.locator('.friend-row').first().getByRole('button', { name: 'View profile ↗' }).click();
  await waitFor(async () => (await community.opened()).includes('https://community.marrowvista.games/people?profile=cy-moss'),
    'the profile page');
  await close();
});

test('the poll waits while more is available or loaded, and a switch of account closes the add dialog and freezes a report', async () => {
  await community.connect('A');
  const { page, close } = await openFriends('screen=friends', { clock: true });
  await page.getByText('2 shown · more available').waitFor();
  const friendsLoads = snapshotsOf('friends').length;
  await page.clock.runFor(POLL_MS);
  assert.equal(snapshotsOf('friends').length, friendsLoads);
  await page.getByRole('button', { name: 'Load more contacts' }).click();
  await page.getByText('3 shown').waitFor();
  assert.deepEqual(await names(page), ['Cy Moss', 'Gus Hale', 'Eli Ford']);
  await page.clock.runFor(POLL_MS);
  assert.equal(snapshotsOf('friends').length, friendsLoads + 1);

  // A single complete page is polled.
  await tab(page, 'Incoming requests').focus();
  await page.keyboard.press('Enter');
  await page.getByText('Dee Park').waitFor();
  assert.equal(await tab(page, 'Incoming requests').getAttribute('aria-pressed'), 'true');
  await page.getByText('Accepting shares your contact name and handle.').waitFor();
  const incomingLoads = snapshotsOf('incoming').length;
  await page.clock.runFor(POLL_MS);
  await waitFor(() => snapshotsOf('incoming').length === incomingLoads + 1, 'the quiet poll');

  await page.getByRole('button', { name: 'Add a friend' }).click();
  const add = page.getByRole('dialog', { name: 'Add a friend' });
  await add.waitFor();
  await community.connect('B');
  await page.clock.runFor(POLL_MS);
  await add.waitFor({ state: 'detached' });
  await page.getByText('Connected as Bo Rae @bo-rae').waitFor();

  await community.connect('A');
  await page.clock.runFor(POLL_MS);
  await page.getByText('Dee Park').waitFor();
  await page.getByRole('button', { name: 'Report member' }).click();
  const report = page.getByRole('dialog', { name: 'Report member privately' });
  await report.getByLabel('Reason for reporting').fill('Sends the same request every hour.');
  await community.connect('B');
  await page.clock.runFor(POLL_MS);
  await report.getByRole('alert').waitFor();
  assert.equal(await report.getByRole('alert').textContent(),
    'This draft belongs to the previously connected account. Reconnect that account to send it, or copy your text before discarding it.');
  assert.equal(await report.getByLabel('Reason for reporting').getAttribute('readonly'), '');
  assert.equal(await report.getByRole('button', { name: 'Send private report' }).isDisabled(), true);
  await page.keyboard.press('Escape');
  const keep = page.getByRole('dialog', { name: 'Keep your report draft?' });
  await keep.getByText('Your report has unsaved text. Keep editing, or discard the draft and continue.').waitFor();
  await keep.getByRole('button', { name: 'Discard draft' }).click();
  await report.waitFor({ state: 'detached' });
  assert.equal(service.requests('POST', '/api/friends/report').length, 0);
  await close();
});

test('a lost answer that was saved, a refusal, an unknown outcome retried unchanged, and the blocked view', async () => {
  await community.connect('A');
  const { page, close } = await openFriends();
  await page.getByText('Connected as Ann Lee @ann-lee').waitFor();

  // Saved, then the connection dropped: the saved result is found by its key.
  await page.getByRole('button', { name: 'Add a friend' }).click();
  const add = page.getByRole('dialog', { name: 'Add a friend' });
  await add.getByLabel('Handle or profile link').fill('ann');
  await add.getByRole('button', { name: 'Find member' }).click();
  assert.equal(await add.getByRole('alert').textContent(), 'Enter a handle with 4–32 lowercase letters, numbers or hyphens.');
  await add.getByLabel('Handle or profile link').fill('https://community.marrowvista.games/people?profile=Fay-Wren');
  await add.getByRole('button', { name: 'Find member' }).click();
  await add.getByText('Plays everything twice.').waitFor();
  await add.getByText('Your contact name Ann Lee and handle @ann-lee will be shared with Fay Wren.', { exact: false }).waitFor();
  await screenshotBoth(page, 'friends-add');
  service.intercept('POST', '/api/friends/send', async (req, next) => {
    await next();
    return DROP;
  });
  await add.getByRole('button', { name: 'Send friend request' }).click();
  await page.getByText('Your earlier action was saved. The list is refreshed.').waitFor();
  await add.waitFor({ state: 'detached' });
  assert.equal(await page.locator('.friend-uncertain').count(), 0);
  assert.equal(await page.getByRole('alert').count(), 0);
  const send = service.requests('POST', '/api/friends/send').at(-1).body;
  assert.deepEqual({ ...send, requestKey: undefined },
    { handle: 'fay-wren', shareIdentity: true, requestKey: undefined, accountKey: ACCOUNTS.A.key });
  assert.match(send.requestKey, /^[0-9a-f-]{36}$/);
  assert.deepEqual(service.requests('GET', '/api/friends/request').at(-1).query, { key: send.requestKey });

  // A refusal is final: its sentence, no uncertain action, the dialog stays.
  service.intercept('POST', '/api/friends/send', () => ({ status: 409, body: { error: 'Bo is not taking requests.', code: 'closed' } }));
  await page.getByRole('button', { name: 'Add a friend' }).click();
  await add.getByLabel('Handle or profile link').fill('@Bo-Rae');
  await add.getByRole('button', { name: 'Find member' }).click();
  await add.getByRole('button', { name: 'Send friend request' }).click();
  await add.getByRole('alert').waitFor();
  assert.equal(await add.getByRole('alert').textContent(), 'Bo is not taking requests.');
  assert.equal(await page.locator('.friend-uncertain').count(), 0);
  assert.equal(await add.getByRole('button', { name: 'Send friend request' }).isDisabled(), false);
  service.release('POST', '/api/friends/send');
  await add.getByRole('button', { name: 'Close dialog' }).click();

  // Unknown: the list locks until the same request is retried.
  await tab(page, 'Incoming requests').click();
  await page.getByText('Dee Park').waitFor();
  service.intercept('POST', '/api/friends/accept', () => ({ status: 503, body: { error: 'Friends are catching their breath.' } }));
  await page.getByRole('button', { name: 'Accept request' }).click();
  const uncertain = page.locator('.friend-uncertain');
  await uncertain.waitFor();
  assert.equal(await uncertain.getByRole('alert').textContent(), 'Friends are catching their breath.');
  await uncertain.getByText('The response could not be confirmed. Check the saved action or retry the same request.').waitFor();
  for (const locked of [tab(page, 'All friends'), page.getByRole('button', { name: 'Search', exact: true }),
    page.getByRole('button', { name: 'Decline' }), page.getByRole('button', { name: 'Add a friend' })]) {
    assert.equal(await locked.isDisabled(), true);
  }
  await screenshotBoth(page, 'friends-uncertain');
  service.release('POST', '/api/friends/accept');
  await uncertain.getByRole('button', { name: 'Retry same action' }).click();
  await page.getByText('Friend request accepted.').waitFor();
  const [first, again] = service.requests('POST', '/api/friends/accept').map((r) => r.body);
  assert.deepEqual(again, first);
  assert.equal(first.shareIdentity, true);

  // The blocked view offers only unblocking and reports, and reports send the block's id.
  await tab(page, 'Blocked members').click();
  await page.getByText('Name saved when blocked').waitFor();
  assert.deepEqual(await page.locator('.friend-row-actions button').allTextContents(), ['Unblock', 'Report member']);
  await page.getByRole('button', { name: 'Report member' }).click();
  const report = page.getByRole('dialog', { name: 'Report member privately' });
  await report.getByLabel('Reason for reporting').fill('Harassed me in another community.');
  await report.getByRole('button', { name: 'Send private report' }).click();
  await page.getByText('Your report was sent privately to moderators.').waitFor();
  const sent = service.requests('POST', '/api/friends/report').at(-1).body;
  assert.equal(sent.blockId, service.state.blocks[0].id);
  assert.equal(sent.relationshipId, undefined);
  assert.equal(sent.reason, 'Harassed me in another community.');
  await close(['friend_request']);
});

test('offline nothing is sent; a failing list offers "Try again"; a reply without items is an empty list', async () => {
  await community.connect('A');
  await community.setOffline(true);
  let opened = await openFriends();
  const sent = service.requests().length;
  await opened.page.getByRole('heading', { name: 'Friends couldn’t load.' }).waitFor();
  assert.equal(await opened.page.getByRole('alert').textContent(),
    'Friends need an internet connection. Turn off offline mode in Settings to reconnect.');
  assert.equal(service.requests().length, sent);
  await opened.close();
  await community.setOffline(false);

  service.intercept('GET', '/api/friends/snapshot', () => ({ status: 503, body: { error: 'Lists are resting.', code: 'unavailable' } }));
  opened = await openFriends();
  await opened.page.getByRole('heading', { name: 'Friends couldn’t load.' }).waitFor();
  assert.equal(await opened.page.getByRole('alert').textContent(), 'Lists are resting.');
  service.intercept('GET', '/api/friends/snapshot', (req) => ({ status: 200, body: {
    connected: true, accountKey: ACCOUNTS.A.key, profile: { displayName: 'Ann Lee', handle: 'ann-lee', status: 'active' } } }));
  await opened.page.getByRole('button', { name: 'Try again' }).click();
  await opened.page.getByRole('heading', { name: 'Make the next replay a shared one.' }).waitFor();
  service.release('GET', '/api/friends/snapshot');
  await opened.close(['friend_request']);
});

test('a handle handed to Friends opens the add dialog when there is a profile, and only a notice without one', async () => {
  await community.disconnect();
  let opened = await openFriends('screen=friends&profile=bo-rae');
  await opened.page.getByText('Connect your account and create a profile to send a friend request. Your profile can stay private.')
    .waitFor();
  assert.equal(await opened.page.getByRole('dialog').count(), 0);
  await opened.close();

  await community.connect('A');
  opened = await openFriends('screen=people');
  await opened.page.getByRole('button', { name: "View Bo Rae's profile" }).click();
  await opened.page.getByRole('button', { name: 'Add friend ↗' }).click();
  const add = opened.page.getByRole('dialog', { name: 'Add a friend' });
  await add.getByText('Speedruns recompiled classics.', { exact: false }).waitFor();
  assert.equal(await add.getByLabel('Handle or profile link').inputValue(), 'bo-rae');
  assert.equal(await opened.page.locator('main h1').textContent(), 'Find your people.');
  assert.deepEqual(service.requests('GET', '/api/friends/lookup').at(-1).query, { handle: 'bo-rae' });
  await opened.close();
});

