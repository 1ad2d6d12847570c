// What assistive technology meets on the real launcher's page: a card's quick play button is
// named by the words it shows, the game page's tabs follow the tabs pattern (one tab in the Tab
// order, the arrow keys move the selection and the focus, wrapping, Home and End jump), and a
// control a running command holds keeps the focus but acts no more.
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, describe, test } from 'node:test';

import { buildDir } from './harness.mjs';
import { ONLINE_PREFERENCES, launcherSession, openLauncherPage } from './page/launcher-page.mjs';

const program = path.join(buildDir, 'test-programs', 'record_launch');
const session = launcherSession();
// Four unread notices, two of them about downloads.
const notice = (digit, category, title) => ({ id: digit.repeat(64), category, gameId: 'zelda64', title,
  message: `${title} happened.`, createdAt: Date.now() - 3600000, readAt: 0 });
const HISTORY = {
  version: 1,
  initialized: true,
  seen: [],
  items: [notice('a', 'downloads', 'Zelda installed'), notice('b', 'updates', 'Zelda v9 released'),
    notice('c', 'achievements', 'Hero of Time'), notice('d', 'downloads', 'Zelda updated')],
  enabled: { downloads: true, updates: true, achievements: true },
};
let launcher;

before(async () => {
  ({ launcher } = await session.seeded({ 'preferences-v1.json': ONLINE_PREFERENCES, 'notifications-v1.json': HISTORY },
    { dialogAnswers: [program] }));
  await launcher.call('import_executable', { title: 'Lantern Trials' });
});

test("a card's quick play button's name starts with the words it shows", async () => {
  const opened = await openLauncherPage(session.browser, launcher, { query: 'screen=library' });
  const { page } = opened;
  const button = page.locator('.game-card', { hasText: 'Lantern Trials' }).locator('.quick-play');
  await button.waitFor();
  const shown = (await button.innerText()).trim();
  assert.equal(shown, 'Play');
  await page.getByRole('button', { name: 'Play Lantern Trials', exact: true }).waitFor();
  await opened.close();
});

test("the game page's tabs move with the arrow keys, Home and End", async () => {
  const opened = await openLauncherPage(session.browser, launcher, { query: 'game=zelda64' });
  const { page } = opened;
  const tabs = page.getByRole('tablist', { name: 'Game details' }).getByRole('tab');
  await tabs.first().waitFor();
  const ids = await tabs.evaluateAll((nodes) => nodes.map((node) => node.id));
  assert.ok(ids.length >= 3, ids.join(' '));
  const state = () => page.evaluate(() => ({
    focused: document.activeElement?.id,
    selected: document.querySelector('[role="tab"][aria-selected="true"]')?.id,
    inTabOrder: [...document.querySelectorAll('[role="tab"]')].filter((tab) => tab.tabIndex === 0).map((tab) => tab.id),
  }));
  const expect = async (id) => assert.deepEqual(await state(), { focused: id, selected: id, inTabOrder: [id] });

  await tabs.first().focus();
  await expect(ids[0]);
  for (const [key, id] of [['ArrowRight', ids[1]], ['ArrowRight', ids[2]], ['ArrowLeft', ids[1]], ['End', ids.at(-1)],
    ['ArrowRight', ids[0]], ['ArrowLeft', ids.at(-1)], ['Home', ids[0]]]) {
    await page.keyboard.press(key);
    await expect(id);
    assert.equal(await page.locator('#game-panel').getAttribute('aria-labelledby'), id);
  }
  // Tab leaves the tab list for the open panel's first control rather than walking the tabs.
  await page.keyboard.press('Tab');
  assert.ok(!ids.includes((await state()).focused), 'Tab moved on from the tab list');
  await opened.close();
});

// A save button disables itself once nothing is left to save; the keyboard stays on the field.
for (const { field, text, button, notice, tab } of [
  { tab: 'My notes', field: 'game-notes', text: 'Mods: widescreen patch.', button: 'Save notes', notice: 'Local notes saved.' },
  // Stored without the line break, the notes are saved as typed: nothing is left to save.
  { tab: 'My notes', field: 'game-notes', text: 'Then the HD texture pack.\n', button: 'Save notes', notice: 'Local notes saved.' },
  { field: 'game-tags', text: 'Couch night', button: 'Save tags', notice: 'Tags saved on this computer.' },
]) {
  test(`"${button}" pressed with Enter on ${JSON.stringify(text)} leaves the focus on its field`, async () => {
    const opened = await openLauncherPage(session.browser, launcher, { query: 'game=zelda64' });
    const { page } = opened;
    if (tab) await page.getByRole('tab', { name: tab }).click();
    await page.locator(`#${field}`).fill(text);
    const save = page.getByRole('button', { name: button, exact: true });
    await save.focus();
    await page.keyboard.press('Enter');
    await page.locator('.message-region', { hasText: notice }).waitFor();
    assert.equal(await save.isDisabled(), true);
    assert.equal(await page.evaluate(() => document.activeElement?.id), field);
    await opened.close();
  });
}

// Every control that a command disables, leaves disabled or removes keeps the keyboard on the task:
// it keeps the focus itself while it waits, hands it to its field or a neighbour when it stays
// disabled, and a removed row's control hands it to the next row's same control, else the
// previous row's, else the list's heading. The focus never falls to the page's body.
const wishRow = (page, index) => page.locator('.wishlist-row').nth(index);
const noticeRow = (page, index) => page.locator('.notice-row').nth(index);
const named = (locator, pattern) => locator.getByRole('button', { name: pattern });
const FOCUS_CASES = [
  { control: 'Save notes', query: 'game=zelda64', command: 'set_game_preferences',
    prepare: async (page) => {
      await page.getByRole('tab', { name: 'My notes' }).click();
      await page.locator('#game-notes').fill('Bring the controller.');
    },
    press: (page) => page.getByRole('button', { name: 'Save notes', exact: true }),
    focus: (page) => page.locator('#game-notes') },
  { control: 'Save tags', query: 'game=zelda64', command: 'set_game_preferences',
    prepare: (page) => page.locator('#game-tags').fill('Weekend'),
    press: (page) => page.getByRole('button', { name: 'Save tags', exact: true }),
    focus: (page) => page.locator('#game-tags') },
  { control: 'Follow project updates', query: 'game=zelda64', command: 'set_game_preferences',
    press: (page) => page.getByRole('button', { name: 'Follow project updates' }),
    focus: (page) => page.getByRole('button', { name: 'Following project' }) },
  { control: 'Ignore in discovery', query: 'game=zelda64', command: 'set_game_preferences',
    press: (page) => page.getByRole('button', { name: 'Ignore in discovery' }),
    focus: (page) => page.getByRole('button', { name: 'Ignored in discovery' }) },
  { control: 'Check latest', query: 'game=zelda64', command: 'check_release', refused: ['check_release'],
    press: (page) => page.getByRole('button', { name: 'Check latest' }),
    focus: (page) => page.getByRole('button', { name: 'Check latest' }) },
  { control: 'Move … up', query: 'screen=wishlist', command: 'rank_wishlist',
    press: (page) => named(wishRow(page, 1), /^Move .* up$/),
    focus: (page) => named(wishRow(page, 0), /^Move .* down$/) },
  { control: 'Move … down', query: 'screen=wishlist', command: 'rank_wishlist',
    press: (page) => named(wishRow(page, 0), /^Move .* down$/),
    focus: (page) => named(wishRow(page, 1), /^Move .* down$/) },
  { control: 'Set priority for …', query: 'screen=wishlist', command: 'rank_wishlist',
    prepare: (page) => wishRow(page, 0).getByRole('spinbutton').fill('3'),
    press: (page) => named(wishRow(page, 0), /^Set priority for /),
    focus: (page) => wishRow(page, 2).getByRole('spinbutton') },
  { control: 'Remove … from wishlist, a middle row', query: 'screen=wishlist', command: 'set_game_preferences',
    press: (page) => named(wishRow(page, 1), /from wishlist$/),
    focus: (page) => named(wishRow(page, 1), /from wishlist$/), rowsAfter: 3 },
  { control: 'Undo removal', query: 'screen=wishlist', command: 'restore_wishlist',
    prepare: async (page) => {
      await named(wishRow(page, 0), /from wishlist$/).click();
      await page.getByRole('region', { name: 'Wishlist removal' }).waitFor();
    },
    press: (page) => page.getByRole('button', { name: 'Undo removal' }),
    focus: (page) => named(wishRow(page, 0), /from wishlist$/), rowsAfter: 3 },
  { control: 'Remove … from wishlist, the only row', query: 'screen=wishlist', command: 'set_game_preferences',
    prepare: (page) => page.getByLabel('Project status').selectOption('source-only'),
    press: (page) => named(wishRow(page, 0), /from wishlist$/),
    focus: (page) => page.getByRole('heading', { level: 1 }), rowsAfter: 0 },
  { control: 'Remove … from wishlist, the last row', query: 'screen=wishlist', command: 'set_game_preferences',
    press: (page) => named(wishRow(page, 1), /from wishlist$/),
    focus: (page) => named(wishRow(page, 0), /from wishlist$/), rowsAfter: 1 },
  { control: 'Save download preferences', query: 'screen=settings', command: 'save_settings',
    prepare: (page) => page.getByLabel('Download speed limit (KiB/s)').fill('2048'),
    press: (page) => page.getByRole('button', { name: 'Save download preferences' }),
    focus: (page) => page.getByLabel('Download speed limit (KiB/s)') },
  { control: 'Clear finished', query: 'screen=downloads', command: 'clear_downloads',
    press: (page) => page.getByRole('button', { name: 'Clear finished' }),
    focus: (page) => page.getByRole('button', { name: 'Clear finished' }) },
  { control: 'Mark read: …, leaving the unread list', query: 'screen=notifications', command: 'notification_action',
    press: (page) => named(noticeRow(page, 0), /^Mark read: /),
    focus: (page) => named(noticeRow(page, 0), /^Mark read: /) },
  { control: 'Dismiss: …', query: 'screen=notifications', command: 'notification_action',
    press: (page) => named(noticeRow(page, 0), /^Dismiss: /),
    focus: (page) => named(noticeRow(page, 0), /^Dismiss: /) },
  { control: 'Unread alerts for downloads', query: 'screen=notifications', command: 'notification_action', key: 'Space',
    prepare: (page) => page.getByRole('button', { name: 'Notification preferences' }).click(),
    press: (page) => page.getByRole('switch', { name: 'Unread alerts for downloads' }),
    focus: (page) => page.getByRole('switch', { name: 'Unread alerts for downloads' }) },
  { control: 'Mark all read', query: 'screen=notifications', command: 'notification_action',
    press: (page) => page.getByRole('button', { name: 'Mark all read' }),
    focus: (page) => page.getByRole('group', { name: 'Read state' }).getByRole('button').first() },
];

// Counts each time the focus is left on the body (or nowhere) once a task has passed after it left
// an element, and with what name it left.
const watchFocus = () => {
  window.__focusFell = [];
  document.addEventListener('focusout', (event) => {
    if (event.relatedTarget) return;
    const left = event.target?.getAttribute?.('aria-label') || event.target?.textContent || '';
    setTimeout(() => {
      if (!document.activeElement || document.activeElement === document.body) window.__focusFell.push(left.trim());
    });
  }, true);
};

describe('the keyboard focus', () => {
  // The last, a source-only project, is alone on its status filter.
  const WISHED = ['zelda64', 'shipwright', 'openrct2-pc', 'metroid-prime-native-vr-recomp'];
  before(async () => {
    for (const gameId of WISHED) await launcher.call('set_game_preferences', { gameId, value: { wishlist: true } });
  });

  test('never falls to the page body after a control disables, moves or removes itself', async () => {
    const outcome = {};
    for (const row of FOCUS_CASES) {
      const opened = await openLauncherPage(session.browser, launcher, { query: row.query });
      const { page } = opened;
      await page.evaluate(watchFocus);
      await row.prepare?.(page);
      const control = row.press(page);
      await control.focus();
      const answered = page.waitForResponse((response) => new URL(response.url()).pathname === `/ipc/${row.command}`);
      await page.keyboard.press(row.key ?? 'Enter');
      await answered;
      // The command is over once no control is held for it any more; then a frame and a task.
      await page.waitForFunction(() => !document.querySelector('[aria-disabled="true"]'));
      if (row.rowsAfter !== undefined) {
        await page.waitForFunction((count) => document.querySelectorAll('.wishlist-row').length === count, row.rowsAfter);
      }
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
      const focused = await row.focus(page).evaluate((node) => node === document.activeElement);
      const fell = await page.evaluate(() => window.__focusFell);
      outcome[row.control] = { focused, fell };
      await opened.close(row.refused);
    }
    assert.deepEqual(outcome, Object.fromEntries(FOCUS_CASES.map((row) => [row.control, { focused: true, fell: [] }])));
  });
});

// A control a running command holds stays focusable but acts no more: pressed again while the
// command's reply is held back, by Space, Enter or a click, it sends nothing. A checkbox refuses
// its change as well as its click. `each` readies one round (a removal to undo, a notice to mark).
const SWITCH_WAYS = ['Space', 'click'];
const BUTTON_WAYS = ['Space', 'Enter', 'click'];
const openPreferences = (page) => page.getByRole('button', { name: 'Notification preferences' }).click();
const allHistory = (page) => page.getByRole('button', { name: 'All history' }).click();
const HELD_CASES = [
  ...['downloads', 'project releases', 'achievements'].map((category) => ({
    control: `Unread alerts for ${category}`, query: 'screen=notifications', command: 'notification_action', ways: SWITCH_WAYS,
    open: openPreferences, press: (page) => page.getByRole('switch', { name: `Unread alerts for ${category}` }) })),
  { control: 'Mark read / unread: …', query: 'screen=notifications', command: 'notification_action', open: allHistory,
    press: (page) => named(noticeRow(page, 0), /^Mark (un)?read: /) },
  { control: 'Mark all read', query: 'screen=notifications', command: 'notification_action', open: allHistory,
    each: async (page, launcher) => {
      await launcher.call('notification_action', { action: 'unread', id: 'e'.repeat(64) });
      await page.locator('button:not([disabled])', { hasText: 'Mark all read' }).waitFor();
    },
    press: (page) => page.getByRole('button', { name: 'Mark all read' }) },
  { control: 'Dismiss: …', query: 'screen=notifications', command: 'notification_action', open: allHistory,
    press: (page) => named(noticeRow(page, 0), /^Dismiss: /) },
  { control: 'Follow project updates', query: 'game=zelda64', command: 'set_game_preferences',
    press: (page) => page.getByRole('button', { name: /^(Follow project updates|Following project)$/ }) },
  { control: 'Ignore in discovery', query: 'game=zelda64', command: 'set_game_preferences',
    press: (page) => page.getByRole('button', { name: /^Ignored? in discovery$/ }) },
  { control: 'Check latest', query: 'game=zelda64', command: 'check_release', refused: ['check_release'],
    press: (page) => page.getByRole('button', { name: /^(Check latest|Checking…)$/ }) },
  { control: 'Move … up', query: 'screen=wishlist', command: 'rank_wishlist',
    press: (page) => named(wishRow(page, 1), /^Move .* up$/) },
  { control: 'Move … down', query: 'screen=wishlist', command: 'rank_wishlist',
    press: (page) => named(wishRow(page, 0), /^Move .* down$/) },
  { control: 'Undo removal', query: 'screen=wishlist', command: 'restore_wishlist',
    each: async (page) => {
      await named(wishRow(page, 0), /from wishlist$/).click();
      await page.getByRole('button', { name: 'Undo removal' }).waitFor();
      await page.waitForFunction(() => !document.querySelector('[aria-disabled="true"]'));
    },
    press: (page) => page.getByRole('button', { name: 'Undo removal' }) },
  { control: 'Remove … from wishlist', query: 'screen=wishlist', command: 'set_game_preferences',
    press: (page) => named(wishRow(page, 0), /from wishlist$/) },
  { control: 'Clear finished', query: 'screen=downloads', command: 'clear_downloads',
    press: (page) => page.getByRole('button', { name: 'Clear finished' }) },
];

// Counts the commands the page sends, by name, as it sends them.
const countCommands = () => {
  window.__commandsSent = [];
  const send = window.fetch;
  window.fetch = (input, init) => {
    const { pathname } = new URL(String(input), window.location.href);
    if (pathname.startsWith('/ipc/')) window.__commandsSent.push(pathname.slice('/ipc/'.length));
    return send(input, init);
  };
};

describe('a control held while a command runs', () => {
  let holding;
  before(async () => {
    const items = [...'abcdef'].map((digit) => notice(digit, 'downloads', `Zelda notice ${digit}`));
    ({ launcher: holding } = await session.seeded({ 'preferences-v1.json': ONLINE_PREFERENCES,
      'notifications-v1.json': { ...HISTORY, items } }));
    for (const gameId of ['zelda64', 'shipwright', 'openrct2-pc', 'metroid-prime-native-vr-recomp', 'sonic-cd-recompiled']) {
      await holding.call('set_game_preferences', { gameId, value: { wishlist: true } });
    }
  });

  test('sends one command however fast it is pressed twice', async () => {
    const sent = {};
    for (const row of HELD_CASES) {
      const opened = await openLauncherPage(session.browser, holding, { query: row.query });
      const { page } = opened;
      await row.open?.(page);
      await page.evaluate(countCommands);
      for (const way of row.ways ?? BUTTON_WAYS) {
        await row.each?.(page, holding);
        let release;
        const reply = new Promise((resolve) => {
          release = resolve;
        });
        await page.route(`**/ipc/${row.command}`, async (route) => {
          await reply;
          await route.continue();
        });
        await page.evaluate(() => {
          window.__commandsSent.length = 0;
        });
        const control = row.press(page);
        await control.focus();
        for (let press = 0; press < 2; press += 1) {
          if (way === 'click') await control.click({ force: true });
          else await page.keyboard.press(way);
        }
        const answered = page.waitForResponse((response) => new URL(response.url()).pathname === `/ipc/${row.command}`);
        release();
        await answered;
        await page.waitForFunction(() => !document.querySelector('[aria-disabled="true"]'));
        await page.unroute(`**/ipc/${row.command}`);
        const commands = await page.evaluate(() => window.__commandsSent);
        sent[`${row.control} by ${way}`] = commands.filter((command) => command === row.command).length;
      }
      await opened.close(row.refused);
    }
    assert.deepEqual(sent, Object.fromEntries(HELD_CASES.flatMap((row) =>
      (row.ways ?? BUTTON_WAYS).map((way) => [`${row.control} by ${way}`, 1]))));
  });
});
