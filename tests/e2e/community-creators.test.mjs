// The Creators screen against the real launcher and the fake web service: signed out, without
// the creators permission, offline and with a failing service; storefronts with service text and
// links that must stay inert; follows confirmed by their receipts (a double click, a receipt that
// does not match, a lost answer retried, refusals, an account switch in flight); the followed
// feed's read marks; the page styles at their widths; and the keyboard.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ACCOUNTS, screenshotBoth, startCommunity } from './community/session.mjs';
import { addCreators } from './community/fake-creators.mjs';
import { waitFor } from './harness.mjs';

const RECEIPT_MISMATCH = 'The saved receipt does not match this draft. Keep the draft and refresh the workspace.';
const OFFLINE = 'Creator workspaces need an internet connection. Turn off offline mode in Settings to reconnect.';

let community;
let creators;
let north;
let lantern;
let quiet;
before(async () => {
  community = await startCommunity();
  creators = addCreators(community.service, { pageSize: 6, updatePage: 2 });
  north = creators.addSpace({
    slug: 'north-team', title: 'North Team', tagline: 'Recompiled classics, kept honest.', color: 'rose', kind: 'team',
    about: 'We keep the ports building.\nEvery week.', logo: true, banner: true,
    members: [{ handle: 'cy-moss', role: 'owner' }, { handle: 'gus-hale', role: 'editor' }],
    projects: [
      { id: 'zelda64', repo: 'javascript:alert(1)' }, { id: 'shipwright', repo: 'http://plain.example/ship' },
      { id: 'mario-64', repo: 'https://github.com/example/mario-64' },
    ].map(({ id, repo }) => ({ ...projectOf(id), repo })),
    featured: ['shipwright', 'max-payne-3'],
    series: [{ id: '16fd2706-8baf-433b-82eb-8c7fada847da', title: 'Nintendo nights', description: 'Two favourites.', projects: ['mario-64', 'zelda64'] }],
  });
  lantern = creators.addSpace({ slug: 'lantern-works', title: '<b>Lantern</b> Works', tagline: '<img src=x onerror=alert(1)>', color: 'rose x',
    members: [{ handle: 'ann-lee' }], projects: ['scummvm', { ...projectOf('Bad_Id'), title: 'Badly named' }] });
  creators.addSpace({ slug: 'amber-forge', title: 'Amber Forge', color: 'amber', members: [{ handle: 'dee-park' }], projects: ['gta-iv'] });
  creators.addSpace({ slug: 'violet-hour', title: 'Violet Hour', color: 'violet', members: [{ handle: 'eli-ford' }], projects: ['perfect-dark'] });
  creators.addSpace({ slug: 'blue-bay', title: 'Blue Bay', color: 'blue', members: [{ handle: 'fay-wren' }] });
  quiet = creators.addSpace({ slug: 'quiet-page', title: 'Quiet Page', members: [{ handle: 'hal-ito' }] });
  creators.follow(north, ACCOUNTS.B.key);
  creators.follow(quiet, ACCOUNTS.A.key);
  creators.spaceOf(quiet).state = 'hidden';
  for (const n of [1, 2, 3]) creators.addUpdate(north, { kind: 'release', title: `North build ${n}`, body: `Build ${n} is out.\nGrab it.` });
});
after(async () => {
  await community?.stop();
});

function projectOf(id) {
  return { id, title: id, subtitle: 'A port', status: 'available', requirements: 'Your own game files.', thumbnail: '', url: `/projects/${id}` };
}
const heading = (page, name) => page.getByRole('heading', { name, exact: true });
const tab = (page, name) => page.getByRole('navigation', { name: 'Creator sections' }).getByRole('button', { name, exact: true });
async function openCreators() {
  return community.openPage('screen=creators');
}
async function openStorefront(page, title) {
  await page.locator('.creator-card', { has: heading(page, title) }).getByRole('link', { name: 'Visit storefront →' }).click();
  await page.locator('.creator-storefront').waitFor();
}
const followDialog = (page) => page.getByRole('dialog', { name: 'Follow this creator?' });
const followRequests = () => creators.requests('POST', 'follow');
const resetFollows = (id) => {
  creators.spaceOf(id).followers.delete(ACCOUNTS.A.key);
  creators.receipts.wrongHash = false;
};

test('without a session, a permission or a connection, it says so and sends nothing it need not', async () => {
  await community.disconnect();
  const { page, close } = await openCreators();
  await heading(page, 'Creators, connected.').waitFor();
  await page.locator('.creator-card').nth(4).waitFor();
  await tab(page, 'Following').click();
  await heading(page, 'Make it your corner.').waitFor();
  await page.getByText('Sign in to follow creators, keep up with their updates and build a workspace for your projects.').waitFor();
  // Following a creator while signed out asks for the connection instead.
  await tab(page, 'Discover').click();
  await openStorefront(page, 'North Team');
  await page.locator('.creator-storefront').getByRole('button', { name: 'Follow creator' }).click();
  await page.getByRole('dialog', { name: 'Connect Creator workspace access' }).waitFor();
  await page.getByRole('button', { name: 'Cancel connection' }).click();
  assert.equal(followRequests().length, 0);
  await close();

  // A code without the creators permission: connected elsewhere, not here.
  await community.connect('C');
  const noGrant = await openCreators();
  await tab(noGrant.page, /^Your updates/).click();
  await heading(noGrant.page, 'Make it your corner.').waitFor();
  assert.equal(await noGrant.page.getByRole('button', { name: 'Review queue' }).count(), 0);
  await noGrant.close();

  // The service failing: its message, and "Try again" reloads.
  await community.connect('A');
  creators.intercept('GET', 'snapshot', async () => ({ status: 503, body: { error: 'The creators service is resting.' } }));
  const failing = await openCreators();
  const banner = failing.page.locator('.creator-error');
  await banner.getByText('The creators service is resting.').waitFor();
  creators.release('GET', 'snapshot');
  await banner.getByRole('button', { name: 'Try again' }).click();
  await failing.page.locator('.creator-card').first().waitFor();
  assert.equal(await banner.count(), 0);
  await failing.close(['creator_request']);

  // Offline: the page refuses before the core is asked.
  await community.setOffline(true);
  community.service.clearRequests();
  const offline = await openCreators();
  await offline.page.locator('.creator-error').getByText(OFFLINE).waitFor();
  await tab(offline.page, 'Workspaces').click();
  await heading(offline.page, 'Make it your corner.').waitFor();
  assert.deepEqual(creators.requests(), []);
  await offline.close();
  await community.setOffline(false);
});

test('storefronts show service text as text, only https links open, and colours stay their own', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  const lanternCard = page.locator('.creator-card', { has: heading(page, '<b>Lantern</b> Works') });
  await lanternCard.waitFor();
  assert.equal(await lanternCard.locator('b, img').count(), 0);
  assert.match(await lanternCard.getAttribute('class'), /\bcolor-mint\b/);
  await lanternCard.getByText('<img src=x onerror=alert(1)>').waitFor();
  await screenshotBoth(page, 'creators-directory');

  await openStorefront(page, 'North Team');
  const storefront = page.locator('.creator-storefront');
  await storefront.getByText('1 follower', { exact: true }).waitFor();
  assert.match(await storefront.getAttribute('class'), /\bcolor-rose\b/);
  // The storefront's rose, the page's own mint outside it.
  const accent = (locator) => locator.evaluate((node) => getComputedStyle(node).color);
  assert.equal(await accent(storefront.locator('.creator-kicker').first()), 'rgb(255, 178, 189)');
  await tab(page, 'Discover').click();
  await page.locator('.creator-page-heading .creator-kicker').waitFor();
  assert.equal(await accent(page.locator('.creator-page-heading .creator-kicker')), 'rgb(196, 238, 149)');
  await openStorefront(page, 'North Team');
  await storefront.locator('.creator-logo img').waitFor();
  await storefront.locator('.creator-banner img').waitFor();

  // The featured list names only projects of this storefront; the lists keep their order.
  const grid = (name) => storefront.getByRole('region', { name }).locator('.creator-project strong').allTextContents();
  assert.deepEqual(await grid('In the spotlight'), ['shipwright']);
  assert.deepEqual(await grid('Nintendo nights'), ['mario-64', 'zelda64']);
  assert.deepEqual(await grid('All projects'), ['zelda64', 'shipwright', 'mario-64']);
  await storefront.getByText('✓ Project control reviewed · 3 associated projects. Each project’s original game requirements still apply.').waitFor();
  await storefront.getByRole('link', { name: 'Cy Moss @cy-moss · owner' }).waitFor();
  // javascript: and http sources are shown as text; the https one opens through the opener.
  const all = storefront.getByRole('region', { name: 'All projects' });
  await all.getByText('javascript:alert(1)', { exact: true }).waitFor();
  await all.getByText('http://plain.example/ship', { exact: true }).waitFor();
  assert.equal(await all.getByRole('link', { name: 'Project source ↗' }).count(), 1);
  await all.getByRole('link', { name: 'Project source ↗' }).click();
  await waitFor(async () => (await community.opened()).includes('https://github.com/example/mario-64'), 'the opener');
  await page.locator('.creator-public-updates').getByText('North build 3').waitFor();
  await page.evaluate(() => window.scrollTo(0, 0));
  await screenshotBoth(page, 'creators-rose-storefront');

  // Older updates page in; a support link opens the discussions of the project in the page.
  await page.getByRole('button', { name: 'Load older updates' }).click();
  await page.locator('.creator-public-updates').getByText('North build 1').waitFor();
  assert.equal(await page.getByRole('button', { name: 'Load older updates' }).count(), 0);
  await all.locator('.creator-project').nth(1).getByRole('link', { name: 'Support discussions ↗' }).click();
  await page.getByRole('heading', { level: 1, name: /discussions$/ }).waitFor();
  assert.equal(await page.getByLabel('Project').inputValue(), 'shipwright');
  assert.deepEqual(await community.opened(), ['https://github.com/example/mario-64']);
  await close(['forum_request']);
});

test('a project opens its game page in the launcher, else its page on the site; a refusal shows under the view', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  await openStorefront(page, '<b>Lantern</b> Works');
  const all = page.locator('.creator-storefront').getByRole('region', { name: 'All projects' });
  await all.getByRole('link', { name: /scummvm/i }).click();
  await waitFor(async () => (await community.opened()).some((url) => url.endsWith('/game/scummvm')), 'the project page');
  await all.getByRole('link', { name: /Badly named/ }).click();
  await page.locator('.creator-command-error').getByText('Choose a catalogue project.').waitFor();
  await tab(page, 'Discover').click();
  await openStorefront(page, 'North Team');
  await page.locator('.creator-storefront').getByRole('region', { name: 'All projects' }).getByRole('link', { name: /zelda64/ }).click();
  await page.getByRole('heading', { level: 1, name: 'Zelda 64: Recompiled' }).waitFor();
  await close(['open_catalogue_project']);
});

test('a search applies its trimmed text, finds nothing kindly, and clears', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  const titles = () => page.locator('.creator-card h3').allTextContents();
  await page.locator('.creator-card').nth(4).waitFor();
  await page.getByLabel('Search creators').fill('  amber ');
  await page.getByRole('button', { name: 'Search', exact: true }).click();
  await waitFor(async () => (await titles()).join() === 'Amber Forge', 'one match');
  assert.equal(creators.requests('GET', 'snapshot').at(-1).query.q, 'amber');
  await page.getByLabel('Search creators').fill('nobody at all');
  await page.getByLabel('Search creators').press('Enter');
  await heading(page, 'No matching creators.').waitFor();
  await page.getByText('Try a different name or clear your search.').waitFor();
  await page.getByRole('button', { name: 'Clear' }).click();
  await page.locator('.creator-card').nth(4).waitFor();
  assert.equal(await page.getByLabel('Search creators').inputValue(), '');
  await close();
});

test('a follow is sent once, confirmed by its receipt, and kept while its outcome is unknown', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  await openStorefront(page, 'Amber Forge');
  const amber = creators.state.spaces.find((s) => s.document.slug === 'amber-forge').id;
  const storefront = page.locator('.creator-storefront');
  const dialog = followDialog(page);
  const confirm = dialog.getByRole('button', { name: 'Follow creator' });
  const recovery = dialog.locator('.creator-recovery');

  // A double click sends one request, and the saved change shows.
  await storefront.getByRole('button', { name: 'Follow creator' }).click();
  await dialog.getByText('Published updates will appear in your private creator feed. Your follow is separate from Friends and project follows.').waitFor();
  await confirm.dblclick();
  await page.getByText('Your change was saved.').waitFor();
  await storefront.getByRole('button', { name: 'Following · unfollow' }).waitFor();
  await storefront.getByText('1 follower', { exact: true }).waitFor();
  assert.equal(followRequests().length, 1);
  const [first] = followRequests();
  assert.deepEqual(Object.keys(first.body).sort(), ['accountKey', 'requestKey', 'spaceId']);
  assert.equal(first.body.accountKey, ACCOUNTS.A.key);

  // A receipt for another change: kept, then the saved result is asked for by the original key.
  resetFollows(amber);
  await tab(page, 'Discover').click();
  await openStorefront(page, 'Amber Forge');
  creators.receipts.wrongHash = true;
  community.service.clearRequests();
  await storefront.getByRole('button', { name: 'Follow creator' }).click();
  await confirm.click();
  await dialog.getByText(RECEIPT_MISMATCH).waitFor();
  await recovery.getByText('The result has not been confirmed.').waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Cancel' }).isDisabled(), true);
  assert.equal(await dialog.getByRole('button', { name: 'Close dialog' }).isDisabled(), true);
  assert.equal(await confirm.isDisabled(), true);
  await recovery.getByRole('button', { name: 'Check saved result' }).click();
  await page.getByText('Your change was saved.').waitFor();
  const key = followRequests()[0].body.requestKey;
  assert.deepEqual(creators.requests('GET', 'request').map((r) => r.query.key), [key]);

  // A lost answer (503 before anything was saved): "Retry original request" sends the same body.
  resetFollows(amber);
  await tab(page, 'Discover').click();
  await openStorefront(page, 'Amber Forge');
  community.service.clearRequests();
  creators.intercept('POST', 'follow', async () => ({ status: 503, body: { error: 'The service is busy. Try again shortly.' } }));
  await storefront.getByRole('button', { name: 'Follow creator' }).click();
  await confirm.click();
  await dialog.getByText('The service is busy. Try again shortly.').waitFor();
  await recovery.waitFor();
  // Nothing is saved yet: checking finds nothing and keeps the request.
  await recovery.getByRole('button', { name: 'Check saved result' }).click();
  await dialog.getByText('No saved change has this key yet.').waitFor();
  await recovery.waitFor();
  creators.release('POST', 'follow');
  await recovery.getByRole('button', { name: 'Retry original request' }).click();
  await page.getByText('Your change was saved.').waitFor();
  const [sent, retried] = followRequests();
  assert.deepEqual(retried.body, sent.body);

  // A refusal of a fresh send is final: its message, nothing kept, the form usable again.
  resetFollows(amber);
  await tab(page, 'Discover').click();
  await openStorefront(page, 'Amber Forge');
  creators.intercept('POST', 'follow', async () => ({ status: 400, body: { error: 'This storefront is not taking follows.', code: 'closed' } }));
  await storefront.getByRole('button', { name: 'Follow creator' }).click();
  await confirm.click();
  await dialog.getByText('This storefront is not taking follows.').waitFor();
  assert.equal(await recovery.count(), 0);
  assert.equal(await confirm.isEnabled(), true);
  creators.release('POST', 'follow');
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await close(['creator_request']);
});

test('an answer that arrives after an account switch is kept until the original account returns', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  await openStorefront(page, 'Violet Hour');
  const dialog = followDialog(page);
  const lost = creators.hold('POST', 'follow');
  await page.locator('.creator-storefront').getByRole('button', { name: 'Follow creator' }).click();
  await dialog.getByRole('button', { name: 'Follow creator' }).click();
  const violet = creators.state.spaces.find((s) => s.document.slug === 'violet-hour').id;
  await waitFor(() => followRequests().some((r) => r.body.spaceId === violet), 'the follow to arrive');
  // Reconnecting is refused while the change is in flight.
  await page.getByRole('button', { name: 'Connection' }).first().evaluate((node) => node.click());
  await page.getByText('Please wait for the current change to finish before reconnecting.').waitFor();

  await community.connect('B');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  // The storefront closes for the other account; the confirmation waits out of sight.
  await waitFor(async () => (await page.locator('.creator-storefront').count()) === 0, 'the storefront to close');
  lost();
  await waitFor(async () => (await dialog.isVisible()) === false, 'the dialog to stay hidden');

  await community.connect('A');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  const recovery = dialog.locator('.creator-recovery');
  await recovery.getByText('The result has not been confirmed.').waitFor();
  await dialog.getByRole('button', { name: 'Reconnect without losing this request' }).waitFor();
  await recovery.getByRole('button', { name: 'Check saved result' }).click();
  await page.getByText('Your change was saved.').waitFor();
  await close();
});

test('a switch of account hides an open workspace without closing it, until the original account returns', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  await tab(page, 'Workspaces').click();
  await page.locator('.creator-card', { has: heading(page, '<b>Lantern</b> Works') }).getByRole('button', { name: 'Open workspace →' }).click();
  const kept = page.locator('[data-kept="workspace"]');
  await heading(page, 'Creator workspace').waitFor();
  await waitFor(async () => (await kept.isVisible()) && (await kept.locator('*').count()) > 0, 'the workspace to open');
  await community.connect('B');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await heading(page, 'Your draft is kept.').waitFor();
  assert.equal(await kept.isHidden(), true);
  assert.ok((await kept.locator('*').count()) > 0);
  await community.connect('A');
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await heading(page, 'Your draft is kept.').waitFor({ state: 'detached' });
  assert.equal(await kept.isVisible(), true);
  // The workspace's own reads are not served by this file's fake area.
  await close(['creator_request']);
});

test('the feed marks an update read once, when it is wholly in view in a focused window', async () => {
  await community.connect('B');
  const { page, close } = await openCreators();
  // The window starts without the focus.
  await page.evaluate(() => {
    window.creatorsFocus = false;
    document.hasFocus = () => window.creatorsFocus;
  });
  await tab(page, /^Your updates/).click();
  const cards = page.locator('.creator-feed .creator-update');
  await cards.nth(2).waitFor();
  assert.equal(await page.locator('.creator-tab-badge').first().textContent(), '3');
  const acks = () => creators.requests('POST', 'ack-update').map((r) => r.body.updateId);
  const frames = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await frames();
  assert.deepEqual(acks(), []);
  await page.evaluate(() => {
    window.creatorsFocus = true;
    window.dispatchEvent(new Event('focus'));
  });
  const ids = creators.state.updates.filter((u) => u.spaceId === north).map((u) => u.id).reverse();
  await waitFor(() => acks().length >= 1, 'the first update to be read');
  // The focus also has the connection checked and the list fetched again: measure once it is back.
  const settled = async () => {
    await page.getByText('Checking your connection…').waitFor({ state: 'detached' });
    await cards.nth(2).waitFor();
    await frames();
  };
  await settled();
  // Only the cards wholly inside the window are read; a card partly below it is not.
  const inView = await cards.evaluateAll((nodes) => nodes.map((n) => n.getBoundingClientRect().bottom <= window.innerHeight));
  assert.deepEqual(acks().sort(), ids.filter((_, i) => inView[i]).sort());
  assert.ok(inView.includes(false));
  for (const n of [1, 2]) await cards.nth(n).scrollIntoViewIfNeeded();
  await waitFor(() => acks().length === 3, 'the last update to be read');
  await cards.first().scrollIntoViewIfNeeded();
  await cards.last().scrollIntoViewIfNeeded();
  await frames();
  assert.equal(acks().length, 3);
  assert.equal(new Set(acks()).size, 3);
  await waitFor(async () => (await page.locator('.creator-feed .creator-new').count()) === 0, 'the unread marks to go');
  // A list fetched before the service saw the marks (as one asked for on focus may be) still
  // shows them read, though its cards are drawn anew, and sends none of them again.
  creators.intercept('GET', 'snapshot', async (req, next) => {
    const reply = await next();
    for (const item of reply.body.items ?? []) item.unread = true;
    return reply;
  });
  const fetched = creators.requests('GET', 'snapshot').length;
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await waitFor(() => creators.requests('GET', 'snapshot').length > fetched, 'the list to be fetched again');
  await settled();
  creators.release('GET', 'snapshot');
  assert.equal(acks().length, 3);
  assert.equal(await page.locator('.creator-feed .creator-new').count(), 0);
  for (const body of creators.requests('POST', 'ack-update').map((r) => r.body)) assert.equal(body.accountKey, ACCOUNTS.B.key);
  await close();
});

test('the list is polled every 20 seconds only while the window is visible and focused', async () => {
  await community.connect('A');
  const opened = await community.openPage('', {});
  await opened.page.clock.install();
  await opened.goto('screen=creators');
  const { page } = opened;
  await page.locator('.creator-card').first().waitFor();
  const snapshots = () => creators.requests('GET', 'snapshot').length;
  const before = snapshots();
  await page.clock.runFor(20000);
  await waitFor(() => snapshots() === before + 1, 'the poll');
  await page.evaluate(() => {
    document.hasFocus = () => false;
  });
  await page.clock.runFor(40000);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  assert.equal(snapshots(), before + 1);
  await opened.close();
});

test('three cards a row at 1500 px, one at 600 px, hidden stays hidden, and no transitions under reduced motion', async () => {
  await community.connect('A');
  const { page, close } = await community.openPage('screen=creators', { viewport: { width: 1500, height: 900 } });
  const cards = page.locator('.creator-grid .creator-card');
  await cards.nth(3).waitFor();
  const columns = () => cards.evaluateAll((nodes) => new Set(nodes.map((n) => Math.round(n.getBoundingClientRect().left))).size);
  assert.equal(await columns(), 3);
  await page.setViewportSize({ width: 600, height: 800 });
  await waitFor(async () => (await columns()) === 1, 'one column');
  // Kept drafts rely on `hidden` winning over any display rule of these screens.
  assert.equal(await page.locator('.creators-view').evaluate((view) => {
    const node = Object.assign(document.createElement('div'), { className: 'creator-grid creator-card', hidden: true });
    view.append(node);
    return getComputedStyle(node).display;
  }), 'none');
  const duration = () => cards.first().evaluate((node) => getComputedStyle(node).transitionDuration);
  assert.match(await duration(), /^0s/);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  assert.doesNotMatch(await duration(), /^0s/);
  await close();
});

test('tabs and a follow work from the keyboard alone', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  const tabs = page.getByRole('navigation', { name: 'Creator sections' });
  await page.locator('.creator-card').first().waitFor();
  await tabs.getByRole('button', { name: 'Discover' }).focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await tabs.getByRole('button', { name: 'Following' }).getAttribute('aria-current'), 'page');
  await heading(page, 'Creators you follow').waitFor();
  // The followed page that went away can still be unfollowed by its saved name.
  const gone = page.locator('.creator-card', { has: heading(page, 'Quiet Page') });
  await gone.getByText('Name saved when followed').waitFor();
  await gone.getByRole('button', { name: 'Unfollow' }).focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Unfollow this creator?' });
  await dialog.waitFor();
  // The confirm button is one Tab past Cancel; Enter on it confirms.
  await dialog.getByRole('button', { name: 'Cancel' }).focus();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await page.getByText('Your change was saved.').waitFor();
  await gone.waitFor({ state: 'detached' });
  assert.equal(creators.spaceOf(quiet).followers.has(ACCOUNTS.A.key), false);
  await close();
});

test('a report sends the content version the user saw, and a stale one is refused', async () => {
  await community.connect('A');
  const { page, close } = await openCreators();
  await openStorefront(page, '<b>Lantern</b> Works');
  await page.getByRole('button', { name: 'Report storefront' }).click();
  const dialog = page.getByRole('dialog', { name: 'Report selected content' });
  await dialog.locator('.creator-quote').getByText('<b>Lantern</b> Works').waitFor();
  await dialog.getByLabel('Report reason').fill('Copies another team’s storefront word for word.');
  const seen = creators.spaceOf(lantern).contentVersion;
  creators.spaceOf(lantern).contentVersion = 'f'.repeat(32);
  await dialog.getByRole('button', { name: 'Send private report' }).click();
  await dialog.getByText('This content changed. Refresh and review it before reporting.').waitFor();
  assert.equal(creators.requests('POST', 'report').at(-1).body.contentVersion, seen);
  creators.spaceOf(lantern).contentVersion = seen;
  await dialog.getByRole('button', { name: 'Send private report' }).click();
  await page.getByText('Your change was saved.').waitFor();
  assert.deepEqual(creators.state.reports.map((r) => [r.spaceId, r.reason]), [[lantern, 'Copies another team’s storefront word for word.']]);
  await close(['creator_request']);
});
