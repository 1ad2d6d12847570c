// The page's frame in the browser preview: every screen, the sidebar, shortcuts, dialogs, reduced
// motion, the bundled releases, and that nothing leaves the page.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { SCREENSHOTS } from './page/browser.mjs';
import { mainHeading, navButton, pageSession } from './page/session.mjs';

const SCREENS = [
  'home', 'library', 'discover', 'wishlist', 'ignored', 'queue', 'notifications', 'favorites', 'hidden',
  'downloads', 'history', 'settings', 'news', 'collectibles', 'people', 'forums', 'friends', 'messages',
  'creators', 'curators', 'charts',
];
const COMMUNITY = ['people', 'forums', 'friends', 'messages', 'creators', 'curators'];
const NAV_FOR = { people: 'Community', friends: 'Community', messages: 'Community', creators: 'Community', curators: 'Community', forums: 'Community' };
const MAIN_NAV = {
  home: 'Home', library: 'My library', discover: 'Discover', wishlist: 'Wishlist', downloads: 'Downloads',
  history: 'Activity', news: 'What’s new', charts: 'Charts', collectibles: 'Collectibles', forums: 'Community',
};

const session = pageSession();
const { preview, done } = session;

describe('browser preview', () => {
  test('every screen opens inside the frame, from the address or from the sidebar', async () => {
    const opened = await preview();
    const { page } = opened;
    const seen = new Set();
    const check = async (screen) => {
      await mainHeading(page).waitFor();
      assert.ok((await mainHeading(page).textContent()).trim().length > 0, screen);
      const label = MAIN_NAV[screen] || NAV_FOR[screen];
      if (label) assert.equal(await navButton(page, label).getAttribute('aria-current'), 'page', `${screen} marks ${label}`);
      assert.equal(await page.locator('nav[aria-label="Community sections"]').count(), COMMUNITY.includes(screen) ? 1 : 0, screen);
      assert.equal(await page.locator('.preview-banner').textContent(),
        'Desktop interface preview. Try shelves, wishlist and notes here; installing and launching need the Windows app.');
      assert.equal(await page.evaluate(() => document.activeElement?.id || 'body'), seen.size ? 'content' : 'body');
      seen.add(screen);
    };
    // Screens without a sidebar button open from the address; an unknown screen opens home.
    for (const screen of ['hidden', 'queue', 'ignored']) {
      await page.goto(`${session.host.origin}/?screen=${screen}`);
      seen.clear();
      await check(screen);
    }
    await page.goto(`${session.host.origin}/?screen=unknown`);
    seen.clear();
    await check('home');
    seen.add('hidden').add('queue').add('ignored');
    for (const [screen, label] of Object.entries(MAIN_NAV)) {
      await navButton(page, label).click();
      await check(screen);
    }
    const sections = page.getByRole('navigation', { name: 'Community sections' });
    for (const [screen, label] of [['people', 'People'], ['friends', 'Friends'], ['messages', 'Messages'],
      ['creators', 'Creators'], ['curators', 'Curators'], ['forums', 'Discussions']]) {
      await sections.getByRole('button', { name: label }).click();
      assert.equal(await sections.getByRole('button', { name: label }).getAttribute('aria-current'), 'page');
      await check(screen);
    }
    await page.getByRole('button', { name: 'Favourites' }).click();
    assert.match(await mainHeading(page).textContent(), /all-time shelf/);
    seen.add('favorites');
    await page.locator('.notification-bell').click();
    await check('notifications');
    await page.getByRole('button', { name: 'Settings & storage' }).click();
    assert.match(await mainHeading(page).textContent(), /control room/);
    seen.add('settings');
    await page.getByRole('button', { name: 'Dorvo home' }).click();
    assert.match(await mainHeading(page).textContent(), /replay era/);
    assert.deepEqual([...seen].sort(), [...SCREENS].sort());
    await done(opened);
  });

  test('badges, edition line and status follow the stored preview records', async () => {
    const opened = await preview(undefined, {
      'lanternoak-preview-v2': {
        version: 1,
        games: { zelda64: { wishlist: true }, shipwright: { wishlist: true, hidden: true } },
        collections: [
          { id: 'c-couch', name: 'Couch nights', color: 'rose', rules: null },
          { id: 'c-smart', name: 'Unplayed NES', color: 'mint', rules: { installed: false, favorite: false, unplayed: true, platform: 'NES', kind: '', backlog: '', tag: '' } },
        ],
        activity: {},
        settings: { sort: 'title' },
        wishlistOrder: ['zelda64'],
      },
      'lanternoak-preview-notifications-v1': {
        version: 1,
        items: [{ id: 'n1', category: 'updates', gameId: 'zelda64', title: 'New release', message: 'v2', createdAt: 1, readAt: 0 }],
      },
    });
    const { page } = opened;
    await page.goto(`${session.host.origin}/`);
    assert.equal(await navButton(page, 'My library').locator('b').textContent(), '0');
    assert.equal(await navButton(page, 'Wishlist').locator('b').textContent(), '2');
    assert.equal(await navButton(page, 'Downloads').locator('b').count(), 0);
    assert.equal(await page.locator('.notification-bell').getAttribute('aria-label'), 'Notifications, 1 unread');
    assert.match(await page.locator('.edition').textContent(), /^Dorvo 0\.15\.11$/);
    assert.equal(await page.locator('.local-status span').textContent(), 'Browser preview');
    assert.equal(await page.locator('.local-status small').textContent(), 'Library tools available in Windows app');
    assert.ok(await page.locator('.add-game').isDisabled());
    const shelves = page.getByRole('navigation', { name: 'Library shelves' });
    await shelves.getByRole('button', { name: 'Couch nights' }).click();
    assert.equal(await mainHeading(page).textContent(), 'Couch nights');
    assert.equal(await shelves.locator('.smart-badge').textContent(), 'Smart');
    await page.screenshot({ path: path.join(SCREENSHOTS, 'preview-collection-1280x840.png') });
    await done(opened);
  });

  test('an empty wishlist shows an empty badge', async () => {
    const opened = await preview();
    await opened.page.goto(`${session.host.origin}/`);
    const badge = navButton(opened.page, 'Wishlist').locator('b');
    assert.equal(await badge.count(), 1);
    assert.equal(await badge.textContent(), '');
    await done(opened);
  });

  test('keyboard shortcuts: Ctrl+K searches, typing leaves home for Discover, Escape closes a game', async () => {
    const opened = await preview();
    const { page } = opened;
    await page.goto(`${session.host.origin}/?screen=home&game=zelda64`);
    await page.locator('.game-page').waitFor();
    await page.keyboard.press('Escape');
    await page.locator('.game-page').waitFor({ state: 'detached' });
    assert.match(await mainHeading(page).textContent(), /replay era/);
    await page.keyboard.press('Control+k');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Search games');
    await page.keyboard.type('zelda');
    assert.match(await mainHeading(page).textContent(), /next replay/);
    assert.match(await page.locator('.result-count').textContent(), /matching “zelda”/);
    await navButton(page, 'Charts').click();
    assert.equal(await page.getByLabel('Search games').inputValue(), '');
    await page.keyboard.press('Meta+K');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Search games');
    await navButton(page, 'Community').click();
    await page.getByRole('navigation', { name: 'Community sections' }).getByRole('button', { name: 'Friends' }).click();
    await page.getByLabel('Search games').fill('metroid');
    assert.equal(await page.getByRole('navigation', { name: 'Community sections' }).getByRole('button', { name: 'Friends' }).getAttribute('aria-current'), 'page');

    // A dialog takes the focus, Escape asks it to close, and the focus returns to its opener.
    const opener = page.getByRole('button', { name: 'Create collection' });
    await opener.click();
    const dialog = page.locator('dialog[open]');
    await dialog.waitFor();
    assert.equal(await dialog.getAttribute('aria-labelledby'), 'dialog-title');
    assert.ok(await page.evaluate(() => document.querySelector('dialog[open]').contains(document.activeElement)));
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Create collection');
    await done(opened);
  });

  test('What’s new loads the bundled release snapshot once', async () => {
    const opened = await preview();
    const { page, log } = opened;
    await page.goto(`${session.host.origin}/`);
    assert.equal(log.requests.filter((url) => /\/assets\/releases-/.test(url)).length, 0);
    await navButton(page, 'What’s new').click();
    await page.waitForFunction(() => performance.getEntriesByType('resource').some((e) => /\/assets\/releases-/.test(e.name)));
    await navButton(page, 'Home').click();
    await navButton(page, 'What’s new').click();
    assert.equal(log.requests.filter((url) => /\/assets\/releases-/.test(url)).length, 1);
    await done(opened);
  });

  test('mascot motion follows reduced motion and the toggle', async () => {
    const reduced = await preview({ reducedMotion: 'reduce' });
    await reduced.page.goto(`${session.host.origin}/?screen=settings`);
    assert.equal(await reduced.page.locator('.brand-button .dorvo-brand').getAttribute('data-motion'), 'off');
    const toggle = reduced.page.locator('.dorvo-motion-control');
    assert.equal(await toggle.textContent(), 'Mascot motion follows your reduced-motion setting');
    assert.ok(await toggle.isDisabled());
    assert.ok(await reduced.page.getByRole('button', { name: 'Wave', exact: true }).isDisabled());
    assert.equal(await reduced.page.locator('.dorvo-mascot-controls [role="status"]').textContent(),
      'Animations are paused. Tev is happy to sit still.');
    const animated = await reduced.page.evaluate(() =>
      [...document.querySelectorAll('.dorvo-mascot *')].some((el) => getComputedStyle(el).animationName !== 'none'));
    assert.equal(animated, false);
    await done(reduced);

    const moving = await preview({ reducedMotion: 'no-preference' });
    const { page } = moving;
    await page.goto(`${session.host.origin}/?screen=settings`);
    const mark = page.locator('.brand-button .dorvo-brand');
    await page.waitForFunction(() => document.querySelector('.brand-button .dorvo-brand')?.dataset.motion === 'on');
    assert.equal(await mark.getAttribute('data-arrival'), 'wave');
    await page.getByRole('button', { name: 'Star cheer' }).click();
    assert.equal(await page.locator('.brand-button .dorvo-mascot').getAttribute('data-mood'), 'celebrate');
    assert.equal(await page.locator('.dorvo-mascot-controls [role="status"]').textContent(), 'Star cheer — look at Tev!');
    await page.getByRole('button', { name: 'Pause mascot animations' }).click();
    assert.equal(await mark.getAttribute('data-motion'), 'off');
    assert.equal(await page.evaluate(() => localStorage.getItem('dorvo.mascot.motion.v1')), 'off');
    assert.equal(await page.locator('.dorvo-motion-control').textContent(), 'Enable mascot animations');
    await navButton(page, 'Home').click();
    assert.equal(await page.evaluate(() => localStorage.getItem('dorvo.mascot.arrival.v1')), '2');
    await done(moving);
  });
});
