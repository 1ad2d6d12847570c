// @vitest-environment happy-dom
// The download desk, the notification centre, the download preferences card and the game page's
// install and file flows inside the shell. The fake bridge answers the commands a test gives it
// and refuses every other one as the core's dispatcher does.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { click, mountInShell, type, useWholeView } from '../shell/mountInShell.js';
import { useActions, useViewPart } from '../view/context.js';
import { createEmptyState } from '../data/state.js';
import { ScreenContent } from '../shell/ScreenContent.jsx';
import { Dialogs } from '../shell/Dialogs.jsx';

vi.mock('../generated/catalogue.js', () => ({
  CATALOGUE: [
    { id: 'zelda64', title: 'Zelda', original: 'Nintendo 64', kind: 'Recompilation', source: 'https://github.com/z/z' },
    { id: 'jak', title: 'Jak', original: 'PlayStation 2', kind: 'Port' },
  ],
}));
vi.mock('../generated/registry.js', () => ({
  INSTALLER_REGISTRY: {
    zelda64: { mode: 'engine', notes: 'Bring your own data.', recipe: { setup: '' } },
    jak: { mode: 'engine', notes: 'Bring your ISO.', recipe: { setup: 'jak1' } },
  },
}));

const host = vi.hoisted(() => ({ calls: [], state: null, replies: {} }));
vi.mock('../host/bridge.js', async () => {
  const { wholeStateReply } = await import('../shell/stateReplies.js');
  return {
  native: true,
  desktopHost: false,
  failureText: String,
  invoke: async (command, args) => {
    host.calls.push({ command, args });
    if (command === 'snapshot') return wholeStateReply(host.state);
    if (command === 'local_covers') return {};
    if (!Object.hasOwn(host.replies, command)) throw `Command ${command} not found`;
    const reply = host.replies[command];
    return typeof reply === 'function' ? reply(args) : reply;
  },
  };
});

let unmount;
let shell;

function Page() {
  shell = { view: useWholeView(), actions: useActions() };
  if (!shell.view.loaded) return null;
  return createElement(ScreenContent, { showGame: Boolean(shell.view.selected) });
}

function Confirmations() {
  return useViewPart((view) => view.loaded) ? createElement(Dialogs) : null;
}

async function open(screen, gameId) {
  unmount = await mountInShell(Page, Confirmations);
  await act(async () => {
    if (gameId) shell.actions.openGame(gameId, screen);
    else shell.actions.nav(screen);
  });
}

const byText = (label, root = document) =>
  [...root.querySelectorAll('button')].find((node) => node.textContent.trim() === label);
const byName = (name) => document.querySelector(`[aria-label="${name}"]`);
const sent = (command) => host.calls.filter((call) => call.command === command).map((call) => call.args);
const banner = () => shell.view.error;

async function key(node, name) {
  await act(async () => {
    node.dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
  });
}

function stateWith(changes = {}) {
  const state = createEmptyState();
  state.preferences.settings.offline = false;
  return { ...state, ...changes };
}

const job = (id, status, fields = {}) => ({
  id, gameId: 'zelda64', title: 'Zelda', status, downloaded: 0, total: 100, speed: 0, progress: 0, error: '',
  release: { tag: 'v1' }, asset: { name: 'z.zip' }, ...fields,
});

beforeEach(() => {
  host.calls = [];
  host.replies = {};
  host.state = stateWith();
});

afterEach(async () => {
  await unmount?.();
  unmount = null;
});

describe('download desk', () => {
  it('offers each job its controls and sends them; a missing command reaches the banner', async () => {
    host.state = stateWith({
      downloads: [job('a', 'queued'), job('b', 'queued'), job('c', 'failed', { error: 'The download was interrupted.' })],
    });
    host.replies.control_download = null;
    await open('downloads');
    const [first, second, failed] = document.querySelectorAll('.download-job');
    expect(byText('Up next', first).disabled).toBe(true);
    expect(failed.querySelector('.job-error').textContent).toBe('The download was interrupted.');
    expect(document.querySelectorAll('.download-footnote')).toHaveLength(1);

    await click(byText('Retry', failed));
    expect(sent('control_download')).toEqual([{ id: 'c', action: 'resume' }]);
    await click(byText('Move to front', second));
    expect(sent('prioritize_download')).toEqual([{ id: 'b' }]);
    expect(banner()).toBe('Command prioritize_download not found');
  });

  it('keeps Retry and Resume all off while offline and points to the settings', async () => {
    host.state = stateWith({ downloads: [job('c', 'failed'), job('p', 'paused')] });
    host.state.preferences.settings.offline = true;
    await open('downloads');
    expect(byText('Retry').disabled).toBe(true);
    expect(byText('Resume all').disabled).toBe(true);
    expect(document.querySelector('.inline-note').textContent).toBe('Downloads are paused in offline mode. Open settings');
  });

  it('empty: browsing supported installs opens discover on the managed chip', async () => {
    await open('downloads');
    expect(document.querySelector('.empty h2').textContent).toBe('All quiet at the download desk.');
    await click(byText('Browse supported installs'));
    expect([shell.view.screen, shell.view.filter]).toEqual(['discover', 'managed']);
  });

  it('pause all reports the number the core changed', async () => {
    host.state = stateWith({ downloads: [job('a', 'downloading', { speed: 10 })] });
    host.replies.control_downloads = 1;
    await open('downloads');
    await click(byText('Pause all'));
    expect(sent('control_downloads')).toEqual([{ action: 'pause_all' }]);
    expect(shell.view.notice).toBe('Paused 1 downloads.');
  });
});

describe('notification centre', () => {
  const notice = (id, category, readAt = 0) => ({
    id, category, gameId: 'zelda64', title: `Notice ${id}`, message: 'Message.', createdAt: 1700000000000, readAt,
  });

  it('mutes a category, leads on to its place after marking read, and dismisses', async () => {
    host.state = stateWith();
    host.state.notifications.items = [notice('n1', 'downloads'), notice('n2', 'updates')];
    host.replies.notification_action = null;
    await open('notifications');
    expect(byText('Unread (2)')).toBeTruthy();

    const toggle = byText('Notification preferences');
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    await click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    await click(byName('Unread alerts for downloads'));
    expect(sent('notification_action')).toEqual([{ action: 'category', id: 'downloads', enabled: false }]);

    await click(byText('Dismiss: Notice n2') || byName('Dismiss: Notice n2'));
    expect(document.querySelector('[role="status"]').textContent).toBe('Notification removed from history.');

    await click(byText('View downloads'));
    expect(sent('notification_action').slice(-1)).toEqual([{ action: 'read', id: 'n1', enabled: null }]);
    expect(shell.view.screen).toBe('downloads');
  });

  it('a damaged history shows only its warning, with the switches off', async () => {
    host.state = stateWith({ notificationWarning: 'The notification history could not be read.' });
    host.state.notifications.items = [notice('n1', 'downloads')];
    await open('notifications');
    await click(byText('Notification preferences'));
    expect(document.querySelector('.notice-list')).toBeNull();
    expect(document.querySelector('.empty p').textContent).toBe(
      'The notification history could not be read. Keep a copy of notifications-v1.json before repairing it. Your library and games remain available.',
    );
    expect(byName('Unread alerts for downloads').disabled).toBe(true);
  });
});

describe('download preferences', () => {
  const limitField = () => byName('Download speed limit (KiB/s)');
  const status = () => document.querySelector('.preference-save span').textContent;

  it('presets mark themselves and enable the save; going back to the stored value settles the card', async () => {
    await open('settings');
    const save = byText('Save download preferences');
    expect([status(), save.disabled]).toEqual(['Your saved download preferences', true]);
    await click(byText('5 MiB/s'));
    expect(byText('5 MiB/s').getAttribute('aria-pressed')).toBe('true');
    expect([limitField().value, status(), save.disabled]).toEqual(['5120', 'Unsaved preferences', false]);
    await click(byText('Unlimited'));
    expect(status()).toBe('Your saved download preferences');
  });

  it('refuses a limit on the page, and keeps the edit when the core refuses the save', async () => {
    await open('settings');
    await type(limitField(), '1048577');
    await act(async () => limitField().form.requestSubmit());
    expect(document.querySelector('.download-preferences [role="alert"]').textContent).toBe(
      'Use a whole-number limit between 0 and 1048576 KiB/s.',
    );
    expect(sent('save_settings')).toEqual([]);

    host.replies.save_settings = () => {
      throw 'Could not save local data.';
    };
    await type(limitField(), '2048');
    await act(async () => limitField().form.requestSubmit());
    expect(sent('save_settings')[0].value).toMatchObject({ downloadLimitKib: 2048, downloadStart: 0, downloadEnd: 360 });
    expect(banner()).toBe('Could not save local data.');
    expect([limitField().value, status()]).toEqual(['2048', 'Unsaved preferences']);
  });
});

describe('install and file flows', () => {
  const release = {
    gameId: 'zelda64', releaseId: 5, tag: 'v2', name: '', body: '', publishedAt: '', checkedAt: 1, prerelease: false,
    assets: [{ id: 77, name: 'z.zip', size: 1024, managed: true, sha256: 'ab', integritySource: 'github', dependency: null }],
  };

  it('asks first: Escape starts nothing, confirming queues the asset and opens the desk', async () => {
    host.state = stateWith({ releases: { zelda64: release } });
    await open('overview', 'zelda64');
    await click(byText('Install engine'));
    const dialog = document.querySelector('dialog');
    expect(dialog.querySelector('#dialog-title').textContent).toBe('Install engine build?');
    await key(dialog, 'Escape');
    await act(async () => dialog.dispatchEvent(new Event('cancel', { cancelable: true })));
    expect(document.querySelector('dialog')).toBeNull();
    expect(sent('queue_install')).toEqual([]);

    await click(byText('Install engine'));
    await click(byText('Install engine', document.querySelector('dialog')));
    expect(sent('queue_install')).toEqual([{ gameId: 'zelda64', assetId: 77 }]);
    expect(banner()).toBe('Command queue_install not found');
    expect(shell.view.screen).not.toBe('downloads');

    host.replies.queue_install = { id: 'j1' };
    await click(byText('Install engine'));
    await click(byText('Install engine', document.querySelector('dialog')));
    expect([shell.view.notice, shell.view.screen, shell.view.selected]).toEqual(['Added to Downloads.', 'downloads', '']);
  });

  it('manage files: verification report, a failed check keeps it, launch options survive a failed save', async () => {
    const entry = {
      gameId: 'zelda64', title: 'Zelda', managed: true, executable: 'C:/g/z.exe', sha256: 'ff', arguments: ['My profile'],
      versionLabel: 'v1', previousVersions: [],
    };
    host.state = stateWith({ entries: [entry] });
    host.replies.verify_game = { checked: 3, healthy: 2, missing: [], changed: ['z.ini'] };
    await open('manage', 'zelda64');
    await click(byText('Verify engine files'));
    const report = () => document.querySelector('.integrity');
    expect(report().className).toBe('integrity changed');
    expect(report().textContent).toContain('2 / 3 files match the recorded fingerprints');
    host.replies.verify_game = () => {
      throw 'Finish or cancel this game’s download first.';
    };
    await click(byText('Verify engine files'));
    expect(report().textContent).toContain('Changed: z.ini');

    const field = document.querySelector('.launch-options input');
    expect(field.value).toBe('"My profile"');
    await type(field, '--fullscreen "My profile"');
    await click(byText('Save launch options'));
    expect(sent('save_launch_options')).toEqual([{ gameId: 'zelda64', arguments: '--fullscreen "My profile"', version: 'v1' }]);
    expect(banner()).toBe('Command save_launch_options not found');
    expect(document.querySelector('.launch-options input').value).toBe('--fullscreen "My profile"');
  });

  it('uninstall asks with the title in its text and shows the core’s sentence', async () => {
    const entry = { gameId: 'zelda64', title: 'Zelda', managed: true, executable: 'z.exe', sha256: 'ff', arguments: [] };
    host.state = stateWith({ entries: [entry] });
    host.replies.uninstall_game = 'Removed 3 unchanged engine files. Preserved saves, unknown files and 0 changed engine files in the game folders.';
    await open('manage', 'zelda64');
    await click(byText('Uninstall engine'));
    expect(document.querySelector('dialog p').textContent).toBe(
      'Only unchanged, recorded engine files for Zelda will be removed. User files and modified files are preserved.',
    );
    await click(byText('Uninstall engine', document.querySelector('dialog')));
    expect(shell.view.notice).toBe(host.replies.uninstall_game);
  });

  it('an interrupted uninstall says so and offers to finish it or repair the game; a running one holds the buttons', async () => {
    const entry = {
      gameId: 'zelda64', title: 'Zelda', managed: true, executable: 'z.exe', sha256: 'ff', arguments: [],
      previousVersions: ['v1'], uninstall: 'interrupted',
    };
    host.state = stateWith({ entries: [entry] });
    host.replies.uninstall_game = 'Removed 2 unchanged engine files. Preserved saves, unknown files and 0 changed engine files in the game folders.';
    host.replies.repair_game = 'j1';
    await open('manage', 'zelda64');
    const state = () => document.querySelector('.uninstall-state');
    expect(state().textContent).toContain(
      'The uninstall of this game was interrupted, so some of its engine files may already be gone. Finish the uninstall, or repair the game to play it again.',
    );
    expect(byText('Roll back').disabled).toBe(true);
    expect(document.querySelector('.game-actionbar .button').disabled).toBe(true);
    await click(byText('Finish uninstall', state()));
    await click(byText('Uninstall engine', document.querySelector('dialog')));
    expect(sent('uninstall_game')).toEqual([{ gameId: 'zelda64' }]);
    expect(shell.view.notice).toBe(host.replies.uninstall_game);
    await click(byText('Repair game', state()));
    await click(byText('Repair engine', document.querySelector('dialog')));
    expect(sent('repair_game')).toEqual([{ gameId: 'zelda64' }]);
    expect([shell.view.notice, shell.view.screen]).toEqual(['Exact-version repair added to Downloads.', 'downloads']);

    await unmount();
    host.state = stateWith({ entries: [{ ...entry, uninstall: 'running' }] });
    await open('manage', 'zelda64');
    expect(state().textContent).toBe('Uninstalling engine files…');
    for (const label of ['Verify engine files', 'Uninstall engine', 'Repair installed version']) {
      expect(byText(label).disabled).toBe(true);
    }
  });

  it('preparing asks for the ISO; a closed picker starts nothing and says nothing', async () => {
    const entry = { gameId: 'jak', title: 'Jak', managed: true, dataPrepared: false, executable: 'j.exe', sha256: 'ff', arguments: [] };
    host.state = stateWith({ entries: [entry] });
    host.replies.prepare_original_data = null;
    await open('overview', 'jak');
    await click(document.querySelector('.game-actionbar .button'));
    expect(document.querySelector('#dialog-title').textContent).toBe('Prepare your original PS2 data?');
    await click(byText('Choose ISO'));
    expect(sent('prepare_original_data')).toEqual([{ gameId: 'jak' }]);
    expect([shell.view.notice, shell.view.error]).toEqual(['', '']);
    host.replies.prepare_original_data = { gameId: 'jak' };
    await click(document.querySelector('.game-actionbar .button'));
    await click(byText('Choose ISO'));
    expect(shell.view.notice).toBe('Preparing original data locally. Keep Dorvo open until it finishes.');
  });
});
