// The Charts screen in the real launcher's page, its charts coming through `chart_request` from
// the community test kit's fake web service: the default view pinned to its snapshot, filters and pages,
// sharing, the service's failures, saved copies offline, project links and bad service input.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness.mjs';
import { SERVICE_HOST as WEB_SERVICE_HOST, WINDOW_SIZES, screenshot, screenshotBoth, startCommunity } from './community/session.mjs';

const LATEST = '00000000-0000-4000-8000-000000000102';
const EARLIER = '00000000-0000-4000-8000-000000000101';
const UNKNOWN = '00000000-0000-4000-8000-000000000199';
const DAY = '2026-11-02';
const EARLIER_DAY = '2026-11-01';
const PAGE_IDS = ['zelda64', 'lantern-port', ...Array.from({ length: 43 }, (_, n) => `port-${String(n).padStart(2, '0')}`)];

function rows(kind, shift) {
  return PAGE_IDS.map((id, n) => ({
    project: {
      id,
      title: id === 'lantern-port' ? '<b>Lantern</b> port' : `Project ${id}`,
      subtitle: 'A fan port',
      author: 'maker',
      genre: n < 30 ? 'Platformer' : 'Racing',
      category: n % 7 === 3 ? 'Tools' : 'Games',
      platforms: ['PC'],
      status: 'available',
      url: `/game/${id}`,
      thumbnail: `https://${WEB_SERVICE_HOST}/media/${id}.png`,
      repo: `https://github.com/maker/${id}`,
      requirements: 'Your own original game files.',
    },
    interest: kind === 'interest' ? 1000 - n + (n === 4 ? shift : 0) : 0,
    releases: [{ tag: `v1.${n}`, url: `https://github.com/maker/${id}/releases/tag/v1.${n}`, publishedAt: `2026-10-30T${String(n % 24).padStart(2, '0')}:00:00Z`, prerelease: n % 5 === 0 }],
    source: { retainedAfterFailedCheck: n === 0, archived: n === 1 },
  }));
}

function chartDocument(kind, period, day, shift = 0) {
  return { schemaVersion: 1, kind, period, day, window: { from: '2026-10-26T00:00:00Z', to: `${day}T00:00:00Z` }, rows: rows(kind, shift) };
}

function documentReply(kind, period, id, day, previous) {
  return {
    available: true,
    snapshot: {
      id, kind, period, day, publishedAt: `${day}T00:05:00Z`, window: { from: '2026-10-26T00:00:00Z', to: `${day}T00:00:00Z` },
      scope: 'Browser-days on the public pages of catalogue projects.',
      ...(kind === 'releases' ? { coverage: { trackedRepositories: 45, observedRepositories: 43, missingRepositories: 2, staleRepositories: 1, erroredRepositories: 1 } } : {}),
    },
    document: chartDocument(kind, period, day),
    previousDocument: previous ? chartDocument(kind, period, EARLIER_DAY, -10) : null,
    comparison: previous ? { day: EARLIER_DAY } : null,
  };
}

// The service as the tests script it: the two interest snapshots, a releases chart, nothing yet
// for 30 days, a 404 for an unknown snapshot; `historyStatus` breaks the date list.
const script = { historyStatus: 200 };
function answer(action, query) {
  if (action === 'history') {
    if (script.historyStatus !== 200) return [script.historyStatus, { error: 'history offline' }];
    const items = query.kind === 'interest' && query.period === '7d'
      ? [{ id: LATEST, day: DAY, publishedAt: `${DAY}T00:05:00Z` }, { id: EARLIER, day: EARLIER_DAY, publishedAt: `${EARLIER_DAY}T00:05:00Z` }]
      : [];
    return [200, { items }];
  }
  if (query.snapshot === UNKNOWN) return [404, { error: 'not found' }];
  if (query.period === '30d') return [200, { available: false }];
  if (query.snapshot === EARLIER) return [200, documentReply(query.kind, query.period, EARLIER, EARLIER_DAY, false)];
  return [200, documentReply(query.kind, query.period, LATEST, DAY, query.kind === 'interest')];
}

let community;
let launcher;
let browser;

before(async () => {
  community = await startCommunity();
  ({ launcher, browser } = community);
  const route = (action) => (req, kit) => kit.json(...answer(action, req.query));
  community.service.defineArea('charts', { 'GET document': route('document'), 'GET history': route('history') });
});

after(async () => {
  await community?.stop();
});

const ranked = (page) => page.getByRole('list', { name: 'Ranked projects' });
const range = (page) => page.locator('.chart-pagination span');
const documentRequests = () => community.service.requests('GET', '/api/charts/document');
const lastDocumentQuery = () => documentRequests().at(-1).query;
const openCharts = (query = '') => community.openPage(`screen=charts${query ? `&${query}` : ''}`);

describe('the charts screen online', () => {
  test('the default view pins its snapshot without asking again; filters and pages move as they should', async () => {
    const before = documentRequests().length;
    const opened = await openCharts();
    const { page } = opened;
    await ranked(page).waitFor();
    await waitFor(async () => (await page.getByLabel('Chart snapshot').inputValue()) === LATEST, 'the snapshot written back');
    assert.equal(documentRequests().length, before + 1);
    assert.equal(lastDocumentQuery().snapshot, undefined);
    assert.deepEqual(await page.getByLabel('Chart snapshot').locator('option').allTextContents(),
      ['Latest published', '2 Nov 2026 · 00:00 UTC', '1 Nov 2026 · 00:00 UTC']);
    assert.equal(await page.locator('.chart-snapshot-heading h2').textContent(), '2 Nov 2026, 00:00 UTC');
    assert.match(await page.locator('.chart-snapshot-heading p').textContent(), /^From 26 Oct 2026, 00:00 UTC until this UTC close\. Compared with 2026-11-01\.$/);

    // Rows: the rank, our picture or the placeholder, text for markup, the movement badge.
    const rowsShown = ranked(page).locator('.chart-row');
    assert.equal(await rowsShown.count(), 20);
    assert.equal(await range(page).textContent(), '1–20 of 45 projects');
    const second = rowsShown.nth(1);
    assert.equal(await second.locator('.chart-project strong').textContent(), '<b>Lantern</b> port');
    assert.equal(await second.locator('b').count(), 0);
    assert.equal(await second.locator('img').count(), 0, 'a project without our picture shows the placeholder');
    assert.match(await rowsShown.first().locator('img').getAttribute('src'), /^artwork\/zelda64-card-v2-[0-9a-f]{12}-640\.webp$/);
    assert.equal(await rowsShown.nth(4).locator('.chart-movement').getAttribute('aria-label'), 'Up 9 positions since 2026-11-01');
    assert.equal(await rowsShown.first().locator('.chart-movement').textContent(), '—');
    await screenshotBoth(page, 'charts-interest');

    // The first change is the second request, and it keeps the written-back snapshot.
    await page.getByRole('button', { name: 'Next page →' }).click();
    await waitFor(async () => (await range(page).textContent()) === '21–40 of 45 projects', 'the second page');
    assert.equal(documentRequests().length, before + 2);
    assert.equal(lastDocumentQuery().snapshot, LATEST);
    assert.equal(await page.evaluate(() => document.activeElement.className), 'chart-snapshot-heading');
    await page.getByRole('button', { name: '← Previous page' }).click();
    await waitFor(async () => (await range(page).textContent()) === '1–20 of 45 projects', 'back to the first page');
    // No cursor went with it: a cursor of offset 0 would be refused, and the first page has none to go back to.
    assert.equal(await page.getByRole('alert').count(), 0);
    assert.equal(await page.getByRole('button', { name: '← Previous page' }).isDisabled(), true);

    // Category resets the genre and the cursor and keeps the snapshot.
    await page.locator('.charts-refine summary').click();
    await page.getByLabel('Genre').selectOption('Platformer');
    await waitFor(async () => (await range(page).textContent()) === '1–20 of 30 projects', 'the genre applied');
    await page.getByRole('button', { name: 'Next page →' }).click();
    await waitFor(async () => (await range(page).textContent()) === '21–30 of 30 projects', 'the genre’s second page');
    await page.getByLabel('Category').selectOption('Games');
    await waitFor(async () => (await range(page).textContent()) === '1–20 of 39 projects', 'the category from its first page');
    assert.equal(await page.getByLabel('Genre').inputValue(), 'All');
    assert.equal(lastDocumentQuery().snapshot, LATEST);

    // Releases with the refine box open: coverage, previews and the release column.
    await page.getByRole('button', { name: 'Upstream releases' }).click();
    await waitFor(async () => (await page.locator('.chart-column-head').textContent()).includes('Upstream release'), 'the releases chart');
    assert.equal(lastDocumentQuery().snapshot, undefined);
    await page.getByLabel('Include preview releases').check();
    await waitFor(async () => (await range(page).textContent()) === '1–20 of 39 projects', 'previews included');
    await page.locator('.charts-basis summary').click();
    assert.match(await page.locator('.charts-basis').textContent(), /Source coverage: 43 of 45 tracked repositories observed\. 1 checks are over 48 hours old; 1 retained an earlier successful observation after an error\./);
    await rowsShown.first().locator('.chart-context summary').click();
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await page.locator('.charts-refine').evaluate((element) => element.scrollIntoView({ block: 'start' }));
      await screenshot(page, 'charts-releases-refine');
    }
    await page.setViewportSize(WINDOW_SIZES[0]);

    // A period change clears the snapshot and the cursor; nothing is published for 30 days yet.
    await page.getByRole('button', { name: 'Release interest' }).click();
    await ranked(page).waitFor();
    await page.getByLabel('Period').selectOption('30d');
    await page.getByText('The first chart is still ahead.').waitFor();
    assert.deepEqual([lastDocumentQuery().period, lastDocumentQuery().snapshot], ['30d', undefined]);
    assert.equal(await page.getByRole('button', { name: 'Share this view ↗' }).isDisabled(), true);
    await screenshotBoth(page, 'charts-ahead');
    await opened.close();
  });

  test('sharing copies the exact view, or shows its address when the clipboard refuses', async () => {
    const opened = await openCharts('period=7d&genre=Racing');
    const { page, context } = opened;
    await ranked(page).waitFor();
    // The browser's own refusal, as when the member has blocked the clipboard for the page.
    const cdp = await context.newCDPSession(page);
    const { targetInfo } = await cdp.send('Target.getTargetInfo');
    const clipboard = (setting) => cdp.send('Browser.setPermission',
      { permission: { name: 'clipboard-write' }, setting, origin: launcher.origin, browserContextId: targetInfo.browserContextId });
    await clipboard('denied');
    await page.getByRole('button', { name: 'Share this view ↗' }).click();
    await page.getByText('Copy this public chart URL.').waitFor();
    const address = `https://${WEB_SERVICE_HOST}/charts?period=7d&platform=PC&category=All&genre=Racing&snapshot=${LATEST}&chart=interest`;
    assert.equal(await page.getByLabel('Public chart URL').inputValue(), address);

    await clipboard('granted');
    await context.grantPermissions(['clipboard-read']);
    await page.getByRole('button', { name: 'Share this view ↗' }).click();
    await page.getByText('Chart link copied. It keeps this snapshot, filters and page.').waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), address);
    assert.equal(await page.getByLabel('Public chart URL').count(), 0);
    await opened.close();
  });

  test('project links stay in the page or open the project’s web page; source links go to the opener', async () => {
    const opened = await openCharts();
    const { page } = opened;
    await ranked(page).waitFor();
    await ranked(page).locator('.chart-row').nth(1).locator('.chart-project').click();
    await waitFor(async () => (await community.opened()).length > 0, 'the opener asked');
    assert.deepEqual(await community.opened(), [`https://${WEB_SERVICE_HOST}/game/lantern-port`]);
    await ranked(page).locator('.chart-row').first().locator('.chart-project').click();
    await page.locator('main h1', { hasText: 'Zelda 64: Recompiled' }).waitFor();
    await opened.close();
  });

  test('the service’s failures read as the screen says, and each has its way back', async () => {
    const opened = await openCharts(`snapshot=${UNKNOWN}`);
    const { page } = opened;
    const alert = page.getByRole('alert');
    await alert.getByText('This saved chart is unavailable. Choose the latest published chart.').waitFor();
    assert.equal(await page.getByLabel('Chart snapshot').locator('option:checked').textContent(), 'Saved snapshot unavailable');
    await screenshotBoth(page, 'charts-error');
    await alert.getByRole('button', { name: 'Choose latest published' }).click();
    await ranked(page).waitFor();
    assert.equal(await alert.count(), 0);

    // A cursor made for other filters, then a date list that fails.
    const foreign = Buffer.from(JSON.stringify({ version: 1, snapshot: LATEST, filters: '0'.repeat(64), offset: 20 })).toString('base64url');
    await opened.goto(`screen=charts&snapshot=${LATEST}&page=${foreign}`);
    await alert.getByText('These chart filters changed. Start from the first page.').waitFor();
    script.historyStatus = 400;
    try {
      await alert.getByRole('button', { name: 'Choose latest published' }).click();
      await ranked(page).waitFor();
      await page.getByText('The date list is unavailable. This selected chart still works.').waitFor();
      assert.deepEqual(await page.getByLabel('Chart snapshot').locator('option').allTextContents(), ['Latest published', '2 Nov 2026 · 00:00 UTC']);
    } finally {
      script.historyStatus = 200;
    }
    await opened.close(['chart_request']);
  });

  test('the keyboard reaches the tabs, the choices, the refine box and the pages', async () => {
    const opened = await openCharts();
    const { page } = opened;
    await ranked(page).waitFor();
    await page.getByRole('button', { name: 'Upstream releases' }).focus();
    await page.keyboard.press('Enter');
    await waitFor(async () => (await page.getByRole('button', { name: 'Upstream releases' }).getAttribute('aria-pressed')) === 'true', 'the releases tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await waitFor(async () => (await page.getByRole('button', { name: 'Release interest' }).getAttribute('aria-pressed')) === 'true', 'the interest tab');
    await ranked(page).waitFor();
    await page.getByLabel('Projects available on').focus();
    await page.keyboard.press('ArrowDown');
    await page.getByText('No recorded release interest in this period.').waitFor();
    assert.equal(await page.getByLabel('Projects available on').inputValue(), 'PS5');
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await page.locator('.charts-empty').scrollIntoViewIfNeeded();
      await screenshot(page, 'charts-empty');
    }
    await page.setViewportSize(WINDOW_SIZES[0]);
    await page.getByLabel('Projects available on').focus();
    await page.keyboard.press('ArrowUp');
    await ranked(page).waitFor();
    await page.locator('.charts-refine summary').focus();
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.charts-refine').getAttribute('open'), '');
    await page.getByLabel('Find a project').focus();
    await page.keyboard.type('lantern');
    await page.keyboard.press('Enter');
    await waitFor(async () => (await range(page).textContent()) === '1–1 of 1 projects', 'the search applied');
    await page.getByRole('button', { name: 'Clear search' }).focus();
    await page.keyboard.press('Enter');
    await waitFor(async () => (await range(page).textContent()) === '1–20 of 45 projects', 'the search cleared');
    await page.getByRole('button', { name: 'Next page →' }).focus();
    await page.keyboard.press('Enter');
    await waitFor(async () => (await range(page).textContent()) === '21–40 of 45 projects', 'the next page');
    await opened.close();
  });
});

describe('the charts screen offline', () => {
  test('saved copies answer with their capture time; without one the screen says so', async () => {
    const opened = await openCharts();
    const { page } = opened;
    await ranked(page).waitFor();
    const asked = community.service.requests().length;
    await community.setOffline(true);
    await page.locator('.charts-cache-note').waitFor();
    await ranked(page).waitFor();
    assert.equal(await page.locator('.charts-cache-note').textContent(), 'Saved offline snapshot · captured 2 Nov 2026, 00:05 UTC. This is not a live chart.');
    assert.deepEqual(await page.getByLabel('Chart snapshot').locator('option').allTextContents(), ['Latest published', '2 Nov 2026 · 00:00 UTC']);
    await screenshotBoth(page, 'charts-offline');
    await opened.close();

    assert.equal(community.service.requests().length, asked, 'offline, the service is never asked');

    const bare = await startCommunity({ offline: true });
    try {
      const fresh = await bare.openPage('screen=charts');
      await fresh.page.getByRole('alert').getByText('No saved copy of this chart is available. Connect to the internet to load it first.').waitFor();
      await fresh.close(['chart_request']);
      assert.deepEqual(bare.service.requests('GET', '/api/charts/document'), []);
    } finally {
      await bare.stop();
    }
  });
});
