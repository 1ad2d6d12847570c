// The Curators screen against the real launcher and the fake web service: reading guides signed
// out, a session without the curators permission, offline mode and a failing service; service
// text, links, colours and pictures that must stay harmless; the feed's read marks and reports;
// following from the keyboard; and the Discover shelf's panel.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { screenshotBoth, startCommunity } from './community/session.mjs';
import { addCreators } from './community/fake-creators.mjs';
import { addCurators } from './community/fake-curators.mjs';
import { waitFor } from './harness.mjs';

const SVG_LOGO = { type: 'image/svg+xml', raw: Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>') };
let community;
let curators;
let quiet;
let odd;
before(async () => {
  community = await startCommunity();
  addCreators(community.service);
  curators = addCurators(community.service);
  quiet = curators.addGuide({
    slug: 'quiet-ports', title: 'Quiet Ports', tagline: 'Ports that respect the original.', about: 'I play every build twice before I write.',
    color: 'rose', logo: true, banner: true, featured: ['openmw'],
    series: [{ id: '6f1e1d8c-1b1a-4c1e-9a1d-1c1e1d8c1b1a', title: 'Evening picks', description: 'Short sessions.', projects: ['zelda64', 'openmw'] }],
    recommendations: [
      { projectId: 'zelda64', verdict: 'recommended', body: 'Widescreen, steady frame pacing and faithful audio.', fullReviewUrl: 'https://reviews.example.org/zelda64' },
      { projectId: 'openmw', verdict: 'informational', body: 'Bring your own data files; the engine does the rest.', testing: 'tested', testedVersion: '0.49' },
      { projectId: 'perfect-dark', verdict: 'not-recommended', body: 'Crashes on the second level for now.' },
    ],
  });
  odd = curators.addGuide({
    slug: 'odd-voice', title: '<b>Odd</b> Voice', tagline: '<img src=x onerror=alert(1)>', color: 'rose x', logo: SVG_LOGO, language: 'fr',
    recommendations: [
      { projectId: 'shipwright', verdict: 'shouting', body: '<script>alert(1)</script> plain words here.', fullReviewUrl: 'javascript:alert(1)',
        project: { repo: 'http://plain.example/repo', url: 'javascript:alert(2)' } },
    ],
  });
});
after(async () => {
  await community?.stop();
});

// The main area's visible headings skip no level on the way down.
async function assertHeadingOrder(page, where) {
  const levels = await page.locator('main').evaluate((main) => [...main.querySelectorAll('h1, h2, h3, h4, h5, h6')]
    .filter((heading) => heading.getClientRects().length).map((heading) => Number(heading.tagName[1])));
  levels.reduce((previous, level) => {
    assert.ok(level <= previous + 1, `${where}: h${level} after h${previous} (${levels.join(' ')})`);
    return level;
  }, 0);
}

const curatorRequests = (action) => community.service.requests(undefined, `/api/curators/${action}`);
async function openCurators(query = 'screen=curators', { clock = false } = {}) {
  const opened = await community.openPage('', {});
  if (clock) await opened.page.clock.install();
  await opened.goto(query);
  return opened;
}

test('signed out it shows public guides, keeps private tabs behind a connection and service input harmless', async () => {
  await community.disconnect();
  const { page, close } = await openCurators();
  await page.getByRole('heading', { name: 'Find your next port.' }).waitFor();
  await page.getByText('GOOD GUIDES. NEW POSSIBILITIES.').waitFor();
  const cards = page.locator('.creator-card');
  await cards.nth(1).waitFor();
  assert.deepEqual(await cards.locator('h3').allTextContents(), ['Quiet Ports', '<b>Odd</b> Voice']);
  assert.match(await cards.nth(0).getAttribute('class'), /\bcolor-rose\b/);
  assert.match(await cards.nth(1).getAttribute('class'), /\bcolor-mint\b/);
  assert.equal(await cards.nth(1).locator('b, img, script').count(), 0);
  assert.equal(await cards.nth(1).getByText('<img src=x onerror=alert(1)>').count(), 1);
  assert.equal(await cards.nth(1).locator('.creator-kicker').textContent(), 'COMMUNITY CURATOR · French');
  assert.equal(await cards.nth(0).locator('.creator-card-meta').textContent(), '3 recommendations · 0 followers');
  // The SVG logo never shows; its initials do.
  await waitFor(async () => curatorRequests('media').length >= 2, 'the logo requests');
  assert.equal(await cards.nth(1).locator('img').count(), 0);
  assert.equal(await cards.nth(1).locator('.creator-logo').textContent(), '<B');
  await screenshotBoth(page, 'curators-directory');

  for (const [tab, label] of [['Following', 'Find a followed curator'], ['Your recommendations', 'Search recommendations'], ['Workspaces', 'Find your workspace']]) {
    await page.getByRole('group', { name: 'Curator pages' }).or(page.getByRole('navigation', { name: 'Curator pages' }))
      .getByRole('button', { name: tab, exact: true }).click();
    await page.getByRole('heading', { name: 'Connect your curator account.' }).waitFor();
    await page.getByText('Following, recommendations and workspaces belong to your account.').waitFor();
    await page.getByLabel(label).waitFor();
    await assertHeadingOrder(page, tab);
  }

  // An empty directory's heading follows the page's own.
  await page.getByRole('navigation', { name: 'Curator pages' }).getByRole('button', { name: 'Discover', exact: true }).click();
  await page.getByLabel('Find a curator').fill('no such curator anywhere');
  await page.getByRole('button', { name: 'Search', exact: true }).click();
  await page.getByRole('heading', { name: 'No guides match these filters.', level: 2 }).waitFor();
  await assertHeadingOrder(page, 'an empty search');
  await close(['curator_request']);
});

test('a guide shows its lists, filters and links; only https links open, and nothing else runs', async () => {
  await community.disconnect();
  const { page, close } = await openCurators();
  await page.getByRole('button', { name: 'Explore guide →' }).first().click();
  const guide = page.getByRole('region', { name: 'Curator guide' });
  await guide.getByRole('heading', { name: 'Quiet Ports' }).waitFor();
  assert.match(await guide.getAttribute('class'), /\bcolor-rose\b/);
  const titles = () => guide.locator('.curator-recommendation .curator-game strong').allTextContents();
  await guide.locator('.curator-recommendation').nth(2).waitFor();
  const featuredFirst = await titles();
  assert.equal(featuredFirst[0], 'OpenMW');
  assert.match(await guide.locator('.curator-recommendation .creator-kicker').first().textContent(), /^FEATURED PICK · /);
  await guide.getByRole('button', { name: /^Evening picks/ }).click();
  assert.deepEqual(await titles(), [featuredFirst[1], 'OpenMW']);
  await guide.getByRole('button', { name: /^All recommendations/ }).click();
  await guide.getByLabel('Find a project in this guide').fill('FRAME pacing');
  assert.equal((await titles()).length, 1);
  await guide.getByLabel('Verdict').selectOption('not-recommended');
  await guide.getByText('No recommendations match these filters.').waitFor();
  await guide.getByRole('button', { name: 'Clear filters' }).click();
  assert.equal((await titles()).length, 3);
  await screenshotBoth(page, 'curators-guide');

  await guide.getByRole('link', { name: 'Read full review ↗' }).click();
  await waitFor(async () => (await community.opened()).includes('https://reviews.example.org/zelda64'), 'the opener');

  await page.getByRole('button', { name: '← All curators' }).click();
  await page.getByRole('button', { name: 'Explore guide →' }).nth(1).click();
  const hostile = page.getByRole('region', { name: 'Curator guide' });
  await hostile.getByRole('heading', { name: '<b>Odd</b> Voice' }).waitFor();
  const card = hostile.locator('.curator-recommendation');
  await card.waitFor();
  assert.equal(await hostile.locator('b, script, img[src="x"]').count(), 0);
  assert.equal(await card.locator('.curator-body').textContent(), '<script>alert(1)</script> plain words here.');
  assert.equal(await card.locator('.curator-verdict').textContent(), 'Informational');
  // Neither the javascript: review link, the http source nor the project address becomes a link.
  assert.deepEqual(await card.locator('a').evaluateAll((links) => links.map((a) => a.getAttribute('href'))), ['/discussions?project=shipwright']);
  assert.equal(await card.getByText('Read full review ↗').count(), 1);
  await card.getByText('Read full review ↗').click();
  assert.deepEqual(await community.opened(), ['https://reviews.example.org/zelda64']);
  await close(['curator_request']);
});

test('without the curators permission, offline, and with the service failing, it says so', async () => {
  await community.connect('C');
  let opened = await openCurators();
  await opened.page.getByRole('button', { name: 'Following', exact: true }).click();
  await opened.page.getByText('This connection does not include Curators. Earlier Creator and Message grants stay unchanged.').waitFor();
  await opened.close(['curator_request']);

  await community.connect('A');
  community.service.intercept('GET', '/api/curators/snapshot', () => ({ status: 503, body: { error: 'The curator service is resting.' } }));
  opened = await openCurators();
  const alert = opened.page.getByRole('alert');
  await alert.getByText('The curator service is resting.').waitFor();
  community.service.release('GET', '/api/curators/snapshot');
  await alert.getByRole('button', { name: 'Try again' }).click();
  await opened.page.locator('.creator-card').first().waitFor();
  assert.equal(await opened.page.getByRole('alert').count(), 0);
  await opened.close(['curator_request']);

  await community.setOffline(true);
  community.service.clearRequests();
  opened = await openCurators();
  await opened.page.getByText('Curator guides need an internet connection. Turn off offline mode in Settings to reconnect.').waitFor();
  await opened.page.getByRole('button', { name: 'Following', exact: true }).click();
  await opened.page.getByRole('heading', { name: 'Connect your curator account.' }).waitFor();
  assert.deepEqual(curatorRequests('snapshot'), []);
  await opened.close();
  await community.setOffline(false);
});

test('the feed marks an entry read once after it stays in view, and reports carry what the user saw', async () => {
  await community.connect('B');
  curators.follow(quiet, 'account-b');
  const { page, close } = await openCurators('screen=curators', { clock: true });
  await page.getByRole('button', { name: /^Your recommendations/ }).click();
  const entries = page.locator('.curator-feed-entry');
  await entries.nth(2).waitFor();
  await page.bringToFront();
  const acks = () => curatorRequests('ack').map((r) => r.body.eventId);
  // Partly outside the window, nothing is marked however long it stays.
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.clock.runFor(3000);
  assert.deepEqual(acks(), []);
  await entries.first().evaluate((node) => node.scrollIntoView({ block: 'center' }));
  await page.clock.runFor(690);
  assert.deepEqual(acks(), []);
  await page.clock.runFor(20);
  await waitFor(async () => acks().length >= 1, 'the first read mark');
  await page.clock.runFor(5000);
  await page.evaluate(() => window.dispatchEvent(new Event('focus')));
  await page.clock.runFor(5000);
  const sent = acks();
  assert.equal(new Set(sent).size, sent.length, 'each entry is marked once');
  const firstEvent = curators.state.events.find((e) => e.id === sent[0]);
  assert.equal(firstEvent.readers.has('account-b'), true);
  await entries.first().locator('.creator-kicker').first().filter({ hasText: 'FROM YOUR CURATORS' }).waitFor();

  // A feed report carries the entry's own content version, even after the recommendation changed.
  const newestFirst = curators.state.events.filter((e) => e.spaceId === quiet).sort((a, b) => (a.publishedAt < b.publishedAt ? 1 : -1));
  const last = newestFirst[2];
  const reported = curators.recommendation(last.recommendationId);
  const seenVersion = last.contentVersion;
  reported.contentVersion = 'f'.repeat(32);
  const title = await entries.nth(2).locator('.curator-game strong').textContent();
  await entries.nth(2).getByRole('button', { name: `Report recommendation for ${title}` }).click();
  const dialog = page.getByRole('dialog', { name: 'Report selected curator content' });
  await dialog.getByLabel('Report reason').fill('This recommendation copies another review word for word.');
  curators.withdraw(reported.id);
  await dialog.getByRole('button', { name: 'Refresh selected content' }).click();
  await dialog.getByText('This recommendation is no longer public. Your report reason is kept.').waitFor();
  assert.equal(await dialog.getByLabel('Report reason').inputValue(), 'This recommendation copies another review word for word.');
  await dialog.getByRole('button', { name: 'Send private report' }).click();
  await page.getByText('Your selected report was saved privately for staff review.').waitFor();
  const [report] = curatorRequests('report');
  assert.equal(report.body.contentVersion, seenVersion);
  assert.equal(report.body.recommendationId, reported.id);
  assert.equal(report.body.spaceId, quiet);
  await close(['curator_request']);
});

test('following a guide from the keyboard, confirmed by its receipt', async () => {
  await community.connect('B');
  const { page, close } = await openCurators();
  await page.getByRole('button', { name: 'Explore guide →' }).nth(1).focus();
  await page.keyboard.press('Enter');
  const guide = page.getByRole('region', { name: 'Curator guide' });
  await guide.getByRole('heading', { name: '<b>Odd</b> Voice' }).waitFor();
  const follow = guide.getByRole('button', { name: 'Follow curator' });
  await waitFor(async () => follow.isEnabled(), 'the guide checked for this account');
  await follow.focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Follow this curator?' });
  await dialog.getByText('Published recommendations appear in your followed feed. This does not follow a maintainer, add a wishlist item or grant game rights.').waitFor();
  // The dialog starts on Cancel; the confirmation is one Tab further.
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Cancel');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Follow curator');
  await page.keyboard.press('Enter');
  await guide.getByRole('button', { name: 'Following · manage' }).waitFor();
  assert.equal(curators.guide(odd).followers.has('account-b'), true);
  const [sent] = curatorRequests('follow');
  assert.equal(sent.body.spaceId, odd);
  assert.match(sent.body.requestKey, /^[0-9a-f-]{36}$/);
  await close(['curator_request']);
});

test('the Discover shelf shows at most three followed recommendations, skipping ignored projects', async () => {
  await community.connect('B');
  const more = curators.addGuide({ slug: 'far-ports', title: 'Far Ports', recommendations: [
    { projectId: 'max-payne-3', verdict: 'recommended', body: 'A console port that runs beautifully at 4K.' },
    { projectId: 'shipwright', verdict: 'informational', body: 'Bring your own ROM; the build is simple.' },
    { projectId: 'zelda64', verdict: 'recommended', body: 'The newest pick, and the one this user ignores.' },
  ] });
  curators.follow(more, 'account-b');
  await community.launcher.call('set_game_preferences', { gameId: 'zelda64', value: { ignored: true } });
  const { page, close } = await openCurators('screen=discover');
  const panel = page.getByRole('region', { name: 'From the curators you follow' });
  await panel.getByRole('heading', { name: 'From the curators you follow.' }).waitFor();
  const titles = await panel.locator('.curator-discovery-game strong').allTextContents();
  assert.equal(titles.length, 3);
  assert.equal(titles.some((t) => /zelda/i.test(t)), false);
  assert.equal(await panel.getByText('The newest pick, and the one this user ignores.').count(), 0);
  await screenshotBoth(page, 'curators-discover-panel');
  // A community project outside the launcher's catalogue opens its web page.
  await panel.getByRole('button', { name: /Max Payne 3/ }).click();
  await waitFor(async () => (await community.opened()).some((url) => url.includes('max-payne-3')), 'the project page');
  await close();

  await community.connect('C');
  const again = await openCurators('screen=discover');
  await again.page.locator('.game-grid, .game-list').first().waitFor();
  await waitFor(async () => curatorRequests('snapshot').some((r) => r.account === 'account-c'), 'the panel asked');
  assert.equal(await again.page.locator('.curator-discovery').count(), 0);
  await again.close();
});
