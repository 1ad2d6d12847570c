// The People screen against the real launcher and the fake web service: the directory signed
// out and connected, search and paging, stale replies, reports and their review, and what the
// screen does with failures and with unexpected service input.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ACCOUNTS, DROP, screenshotBoth, startCommunity } from './community/session.mjs';
import { waitFor } from './harness.mjs';

let community;
before(async () => {
  community = await startCommunity();
});
after(async () => {
  await community?.stop();
});

const heading = (page) => page.locator('main h1');
const cards = (page) => page.locator('.people-card h3');
const snapshots = () => community.service.requests('GET', '/api/hub/snapshot');

async function connectInPage(page, account) {
  await page.getByRole('button', { name: /^(Sign in \/ connect|Connection|Connect profile access)$/ }).first().click();
  const dialog = page.getByRole('dialog', { name: 'Connect profile access' });
  await dialog.getByLabel('One-time connection code').fill(ACCOUNTS[account].code);
  await dialog.getByRole('button', { name: 'Connect securely' }).click();
  return dialog;
}

test('signed out, the directory searches on request, pages, drops a late reply and asks to connect before a report', async () => {
  const { page, close } = await community.openPage('screen=people');
  await assert.doesNotReject(cards(page).first().waitFor());
  assert.equal(await heading(page).textContent(), 'The community, connected.');
  await page.getByRole('button', { name: 'Sign in / connect' }).waitFor();
  assert.deepEqual(await cards(page).allTextContents(), ['Ann Lee', 'Bo Rae', 'Cy Moss', 'Dee Park', 'Eli Ford', 'Fay Wren']);
  // Only members with a saved avatar cost a request, and a WebP reply shows.
  await page.locator('.people-card img').first().waitFor();
  assert.deepEqual(community.service.requests('GET', '/api/hub/avatar').map((r) => r.query.handle).sort(), ['ann-lee', 'dee-park']);
  await screenshotBoth(page, 'people-directory');

  await page.getByRole('button', { name: 'Load more people' }).click();
  await page.getByText('Gus Hale').waitFor();
  assert.equal(await cards(page).count(), 7);
  assert.equal(await page.getByRole('button', { name: 'Load more people' }).count(), 0);
  assert.deepEqual(snapshots().at(-1).query, { q: '', after: '6' });

  // Typing never searches; the leading "@" goes; the applied text is trimmed.
  const before = snapshots().length;
  const search = page.getByLabel('Find a person');
  await search.fill('@bo ');
  assert.equal(await search.inputValue(), 'bo ');
  assert.equal(snapshots().length, before);
  let releaseBo;
  const boHeld = new Promise((resolve) => (releaseBo = resolve));
  community.service.intercept('GET', '/api/hub/snapshot', async (req, next) => {
    if (req.query.q === 'bo') await boHeld;
    return next();
  });
  await search.press('Enter');
  await waitFor(() => snapshots().some((r) => r.query.q === 'bo'), 'the search for "bo"');
  await page.getByRole('button', { name: 'Clear search' }).click();
  await search.fill('cy');
  await page.getByRole('button', { name: 'Search', exact: true }).click();
  await page.getByRole('button', { name: 'Clear search' }).waitFor();
  await page.waitForFunction(() => document.querySelectorAll('.people-card').length === 1);
  const lateReply = page.waitForResponse((r) => r.url().endsWith('/ipc/hub_request') && r.request().postData().includes('"q":"bo"'));
  releaseBo();
  await lateReply;
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
  // The reply for "bo" came last; the page still shows the search for "cy".
  assert.deepEqual(snapshots().slice(before).map((r) => r.query.q), ['bo', '', 'cy']);
  assert.deepEqual(await cards(page).allTextContents(), ['Cy Moss']);
  community.service.release('GET', '/api/hub/snapshot');

  await cards(page).first().locator('button').click();
  assert.equal(await heading(page).textContent(), 'Cy Moss');
  await page.getByText('CREATE / RECOMPILE / REPEAT').waitFor();
  await page.getByText(/^Joined March 2025\. Creator labels are self-declared/).waitFor();
  await screenshotBoth(page, 'people-profile');
  await page.getByRole('button', { name: 'Report profile' }).click();
  await page.getByRole('dialog', { name: 'Connect profile access' }).waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.closest('dialog') && document.activeElement.type), 'password');
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Report profile');
  await close();
});

test('a collection-only code keeps the page as it was; profile access connects, reports and reviews them', async () => {
  const { page, close } = await community.openPage('screen=people');
  await cards(page).first().waitFor();
  const dialog = await connectInPage(page, 'C');
  await dialog.getByRole('alert').waitFor();
  assert.equal(await dialog.getByRole('alert').textContent(),
    'This code only grants collection access. Create a new code on the People page with profile access selected.');
  // The input refuses a code of upper-case letters before anything is sent.
  const connects = community.service.requests('POST', '/api/collectibles/connect').length;
  await dialog.getByLabel('One-time connection code').fill(ACCOUNTS.A.code.toUpperCase());
  await dialog.getByRole('button', { name: 'Connect securely' }).click();
  assert.equal(community.service.requests('POST', '/api/collectibles/connect').length, connects);
  await dialog.getByRole('button', { name: 'Cancel connection' }).click();
  await page.getByRole('button', { name: 'Sign in / connect' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Edit your profile' }).count(), 0);

  // A connect in flight cannot be dismissed.
  const release = community.service.hold('POST', '/api/collectibles/connect');
  const connecting = await connectInPage(page, 'A');
  await connecting.getByRole('button', { name: 'Connecting…' }).waitFor();
  await page.keyboard.press('Escape');
  assert.equal(await connecting.isVisible(), true);
  assert.equal(await connecting.getByRole('button', { name: 'Close dialog' }).isDisabled(), true);
  release();
  await connecting.waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Edit your profile' }).waitFor();

  await page.getByRole('button', { name: "View Bo Rae's profile" }).click();
  await page.getByRole('button', { name: 'Report profile' }).click();
  const report = page.getByRole('dialog', { name: 'Report @bo-rae' });
  await report.getByLabel('Reason for reporting').fill('Too short');
  await report.getByRole('button', { name: 'Send private report' }).click();
  assert.equal(community.service.requests('POST', '/api/hub/report').length, 0);
  await report.getByLabel('Reason for reporting').fill('Posts other members’ private messages <b>here</b>.');
  await screenshotBoth(page, 'people-report');
  await report.getByRole('button', { name: 'Send private report' }).click();
  await page.getByText('Your report was sent privately to the moderation team.').waitFor();
  assert.deepEqual(community.service.requests('POST', '/api/hub/report').at(-1).body,
    { handle: 'bo-rae', reason: 'Posts other members’ private messages <b>here</b>.' });

  await page.getByRole('button', { name: '← All people' }).click();
  await page.getByRole('button', { name: 'Review profile reports' }).click();
  const reviews = page.getByRole('dialog', { name: 'Profile reports' });
  await reviews.getByText('Bo Rae · @bo-rae').waitFor();
  await reviews.getByText('open · active').waitFor();
  community.service.intercept('POST', '/api/hub/moderate', () => ({ status: 503, body: { error: 'Moderation is paused.' } }));
  await reviews.getByRole('button', { name: 'Hide' }).click();
  await reviews.getByRole('alert').waitFor();
  assert.equal(await reviews.getByRole('alert').textContent(), 'Moderation was not saved: Moderation is paused.');
  community.service.release('POST', '/api/hub/moderate');
  await reviews.getByRole('button', { name: 'Hide' }).click();
  await reviews.getByRole('button', { name: 'Restore' }).waitFor();
  assert.equal(await reviews.getByRole('button', { name: 'Dismiss' }).count(), 0);
  await screenshotBoth(page, 'people-reports');
  assert.deepEqual(community.service.requests('POST', '/api/hub/moderate').at(-1).body, { id: 'report-1', decision: 'hide' });
  await reviews.getByRole('button', { name: 'Restore' }).click();
  await reviews.getByRole('button', { name: 'Restore' }).waitFor({ state: 'detached' });
  await reviews.getByRole('button', { name: 'Close dialog' }).click();
  await close(['hub_request']);
  await community.disconnect();
});

test('offline nothing is sent; a failing service shows its sentence with "Try again"; odd replies stay harmless', async () => {
  await community.setOffline(true);
  let opened = await community.openPage('screen=people');
  const sent = community.service.requests().length;
  const offline = opened.page.getByRole('alert');
  await offline.waitFor();
  assert.match(await offline.textContent(),
    /^Community profiles need an internet connection\. Turn off offline mode in Settings to reconnect\.Try again$/);
  assert.equal(community.service.requests().length, sent);
  await opened.close();
  await community.setOffline(false);

  community.service.intercept('GET', '/api/hub/snapshot', () => ({ status: 503, body: { error: 'Profiles are resting. Try again soon.' } }));
  opened = await community.openPage('screen=people');
  const failing = opened.page.getByRole('alert');
  await failing.waitFor();
  assert.equal(await failing.locator('span').textContent(), 'Profiles are resting. Try again soon.');
  community.service.release('GET', '/api/hub/snapshot');
  await failing.getByRole('button', { name: 'Try again' }).click();
  await cards(opened.page).first().waitFor();

  // A lost reply is the core's sentence, shown as it stands.
  community.service.intercept('GET', '/api/hub/snapshot', () => DROP);
  await opened.page.getByLabel('Find a person').fill('ann');
  await opened.page.getByLabel('Find a person').press('Enter');
  await opened.page.getByText('Could not reach community profiles. Your unsaved draft is kept in this window.').waitFor();

  const odd = {
    handle: 'odd-one', displayName: '<img src=x onerror=alert(1)>Odd', bio: '<script>alert(2)</script>',
    avatarColor: 'mint x', avatarVersion: 2, isPublic: true,
  };
  community.service.intercept('GET', '/api/hub/snapshot', () => ({ status: 200, body: { connected: false, items: [odd] } }));
  community.service.intercept('GET', '/api/hub/avatar', () => ({ status: 200, type: 'image/png', raw: Buffer.from('not an image') }));
  await opened.page.getByRole('button', { name: 'Try again' }).click();
  const card = opened.page.locator('.people-card');
  await card.getByText('<img src=x onerror=alert(1)>Odd').waitFor();
  await card.getByText('<script>alert(2)</script>').waitFor();
  assert.equal(await card.locator('.people-avatar').getAttribute('class'), 'people-avatar color-mint');
  await waitFor(() => community.service.requests('GET', '/api/hub/avatar').some((r) => r.query.handle === 'odd-one'), 'the odd avatar read');
  assert.equal(await card.locator('img').count(), 0);
  assert.equal(await card.locator('.people-avatar').textContent(), '<I');

  community.service.intercept('GET', '/api/hub/snapshot', () => ({ status: 200, body: { connected: false } }));
  await opened.page.getByLabel('Find a person').fill('zed');
  await opened.page.getByLabel('Find a person').press('Enter');
  await opened.page.getByText('No profiles match that search.').waitFor();
  community.service.release('GET', '/api/hub/snapshot');
  community.service.release('GET', '/api/hub/avatar');
  await opened.close(['hub_request']);
});
