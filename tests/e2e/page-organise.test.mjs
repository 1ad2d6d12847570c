// Collections and the wishlist in the browser preview: the page keeps them in local storage by
// the core's own rules, so they survive a reload, and a deleted collection leaves every list.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { pageSession } from './page/session.mjs';

const session = pageSession();
const { preview, done } = session;
const KEY = 'lanternoak-preview-v2';

const stored = (page) => page.evaluate((key) => JSON.parse(localStorage.getItem(key)), KEY);
const titlesInOrder = (page) => page.locator('.wishlist-row .wishlist-title').allTextContents();

describe('browser preview', () => {
  test('a collection is made, kept across a reload and deleted; the wishlist reorders and undoes', async () => {
    const seed = {
      [KEY]: {
        version: 1,
        games: {
          zelda64: { wishlist: true, wishlistAddedAt: 1000, tags: ['Couch'] },
          shipwright: { wishlist: true, wishlistAddedAt: 2000 },
          'openrct2-pc': { wishlist: true, wishlistAddedAt: 3000 },
        },
        collections: [],
        activity: {},
        settings: { homeShelves: ['recent', 'pinned', 'featured'] },
        wishlistOrder: ['zelda64', 'shipwright', 'openrct2-pc'],
      },
    };
    // Seeded once, not before every load, so that reloads show what the page stored.
    const opened = await preview({ reducedMotion: 'reduce' });
    const { page } = opened;
    await page.goto(`${session.host.origin}/?screen=home`);
    await page.evaluate((records) => {
      for (const [key, value] of Object.entries(records)) localStorage.setItem(key, JSON.stringify(value));
    }, seed);
    await page.reload();
    await page.getByRole('button', { name: 'Create collection' }).click();
    const editor = page.getByRole('dialog', { name: 'Make a collection' });
    await editor.getByLabel('Collection name').fill('Sofa games');
    await editor.getByLabel('Collection type').selectOption('smart');
    await editor.getByLabel('Has tag').fill('couch');
    assert.equal(await editor.locator('.dialog-match').textContent(), '1 matching project');
    await editor.getByRole('button', { name: 'Create collection' }).click();
    await page.locator('main h1', { hasText: 'Sofa games' }).waitFor();
    const [collection] = (await stored(page)).collections;
    assert.match(collection.id, /^collection-\d+$/);
    assert.equal(collection.rules.tag, 'couch');

    // A home shelf of the collection, then the deletion that takes it from every list.
    await page.reload();
    await page.locator('main h1', { hasText: 'Welcome to your' }).waitFor();
    await page.getByRole('button', { name: 'Customize home' }).click();
    const shelves = page.getByRole('dialog', { name: 'Your home, your shelves' });
    await shelves.getByRole('checkbox', { name: /^Sofa games/ }).check();
    await shelves.getByRole('button', { name: 'Save home layout' }).click();
    await page.locator('.shelf h2', { hasText: 'Sofa games' }).waitFor();
    await page.locator('.collection-nav button', { hasText: 'Sofa games' }).click();
    await page.getByRole('button', { name: 'Delete collection' }).click();
    await page.getByRole('dialog', { name: 'Delete this collection?' }).getByRole('button', { name: 'Delete collection' }).click();
    await page.locator('main h1', { hasText: 'Your library.' }).waitFor();
    const after = await stored(page);
    assert.deepEqual(after.collections, []);
    assert.deepEqual(after.settings.homeShelves, ['recent', 'pinned', 'featured']);
    assert.equal(await page.locator('.collection-nav button', { hasText: 'Sofa games' }).count(), 0);

    // The wishlist: an arrow, a typed rank, a removal undone at its rank with its time.
    await page.goto(`${session.host.origin}/?screen=wishlist`);
    await page.locator('.wishlist-row').nth(2).waitFor();
    const [first, second, third] = await titlesInOrder(page);
    await page.getByRole('button', { name: `Move ${first} down` }).click();
    assert.deepEqual(await titlesInOrder(page), [second, first, third]);
    await page.getByRole('spinbutton', { name: `Priority for ${third}` }).fill('1');
    await page.getByRole('spinbutton', { name: `Priority for ${third}` }).press('Enter');
    assert.deepEqual(await titlesInOrder(page), [third, second, first]);
    await page.getByRole('button', { name: `Remove ${second} from wishlist` }).click();
    assert.deepEqual(await titlesInOrder(page), [third, first]);
    await page.getByRole('region', { name: 'Wishlist removal' }).getByRole('button', { name: 'Undo removal' }).click();
    await page.reload();
    await page.locator('.wishlist-row').nth(2).waitFor();
    assert.deepEqual(await titlesInOrder(page), [third, second, first]);
    const prefs = await stored(page);
    assert.deepEqual(prefs.wishlistOrder, ['openrct2-pc', 'shipwright', 'zelda64']);
    assert.equal(prefs.games.shipwright.wishlistAddedAt, 2000);
    await done(opened);
  });
});
