// @vitest-environment happy-dom
// The game page's panels inside the shell, with a host bridge that answers every command at once.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { click, mountInShell, type, useWholeView } from '../../shell/mountInShell.js';
import { useActions, useViewPart } from '../../view/context.js';
import { createEmptyState } from '../../data/state.js';
import { GameDetail } from '../GameDetail.jsx';
import { Dialogs } from '../../shell/Dialogs.jsx';

vi.mock('../../generated/catalogue.js', () => ({
  CATALOGUE: [{ id: 'zelda64', title: 'Zelda', original: 'Nintendo 64', kind: 'Recompilation', description: 'Termina.' }],
}));
vi.mock('../../generated/registry.js', () => ({
  INSTALLER_REGISTRY: { zelda64: { mode: 'setup', notes: 'Bring your own data.', recipe: { setup: 'build' } } },
}));

// `held` names a command whose reply waits until the test calls `host.release()`.
const host = vi.hoisted(() => ({ calls: [], state: null, held: '', release: null }));
vi.mock('../../host/bridge.js', async () => {
  const { wholeStateReply } = await import('../../shell/stateReplies.js');
  return {
  native: true,
  desktopHost: false,
  failureText: String,
  invoke: async (command, args) => {
    host.calls.push({ command, args });
    if (command === 'snapshot') return wholeStateReply(host.state);
    if (command === host.held) await new Promise((resolve) => { host.release = resolve; });
    return command === 'local_covers' ? {} : null;
  },
  };
});

let unmount;
let shell;

function Page() {
  shell = { view: useWholeView(), actions: useActions() };
  // As in the frame, the game page waits for the start-up read, and learns of it from the view's store.
  const game = useViewPart((view) => (view.loaded ? view.games.find((row) => row.id === 'zelda64') : null));
  if (!game) return null;
  return createElement(GameDetail, { game });
}

function stateWith(changes = {}) {
  const state = createEmptyState();
  state.entries = [{ gameId: 'zelda64', title: 'Zelda', managed: true, dataPrepared: true, executable: 'z.exe' }];
  state.preferences.games.zelda64 = { notes: 'Saved line.' };
  return { ...state, ...changes };
}

async function mount() {
  unmount = await mountInShell(Page, Confirmations);
}

// The confirmations open over the page, as in the frame.
function Confirmations() {
  return useViewPart((view) => view.loaded) ? createElement(Dialogs) : null;
}

const button = (label) => [...document.querySelectorAll('button')].find((node) => node.textContent.trim() === label);

beforeEach(() => {
  host.calls = [];
  host.state = stateWith();
});

afterEach(async () => {
  await unmount();
});

describe('notes panel', () => {
  it('keeps its draft while another tab shows, and saves it', async () => {
    await mount();
    await click(button('My notes'));
    const field = document.querySelector('#game-notes');
    expect(field.value).toBe('Saved line.');
    expect(button('Save notes').disabled).toBe(true);
    await type(field, 'Bring the lantern.');
    expect(document.querySelector('.notes-foot span').textContent).toBe('18 / 4,000');

    await click(button('Overview'));
    expect(document.querySelector('#game-notes')).toBeNull();
    await click(button('My notes'));
    expect(document.querySelector('#game-notes').value).toBe('Bring the lantern.');

    host.state = stateWith({ preferences: { ...host.state.preferences, games: { zelda64: { notes: 'Bring the lantern.' } } } });
    await click(button('Save notes'));
    const saved = host.calls.find((call) => call.command === 'set_game_preferences');
    expect(saved.args.value.notes).toBe('Bring the lantern.');
    expect(shell.view.notice).toBe('Local notes saved.');
    expect(button('Save notes').disabled).toBe(true);
  });
});

describe('prepare button', () => {
  const preparing = { preparations: [{ gameId: 'zelda64', status: 'preparing', message: 'Unpacking…', seconds: 3 }] };
  it.each([
    ['nothing holds it back', false, {}],
    ['the data is being prepared', true, preparing],
    ['the game runs', true, { running: [{ gameId: 'zelda64', seconds: 5 }] }],
    ['a download of the game is active', true, { downloads: [{ gameId: 'zelda64', status: 'downloading' }] }],
    ['a finished download', false, { downloads: [{ gameId: 'zelda64', status: 'complete' }] }],
  ])('when %s: disabled %s', async (_, disabled, changes) => {
    host.state = stateWith(changes);
    await mount();
    expect(button('Rebuild original data').disabled).toBe(disabled);
  });

  it('is disabled while a command runs, and starts the preparation once confirmed', async () => {
    await mount();
    await click(button('Rebuild original data'));
    expect(document.querySelector('#dialog-title').textContent).toBe('Prepare your original PS2 data?');
    expect(host.calls.some((call) => call.command === 'prepare_original_data')).toBe(false);
    await click(button('Choose ISO'));
    expect(document.querySelector('#dialog-title')).toBeNull();
    expect(host.calls.filter((call) => call.command === 'prepare_original_data')).toEqual([
      { command: 'prepare_original_data', args: { gameId: 'zelda64' } },
    ]);
    host.held = 'open_folder';
    let finish;
    await act(async () => {
      finish = shell.actions.mutate('open_folder', { gameId: null });
    });
    expect(shell.view.busy).toBe('open_folder');
    expect(button('Rebuild original data').disabled).toBe(true);
    await act(async () => {
      host.release();
      await finish;
    });
    expect(button('Rebuild original data').disabled).toBe(false);
  });
});

describe('personal tags', () => {
  it.each([
    ['thirteen tags', Array.from({ length: 13 }, (_, n) => `tag ${n}`).join(', ')],
    ['a tag of 25 characters', `ok, ${'x'.repeat(25)}`],
  ])('refuses %s without sending anything', async (_, text) => {
    await mount();
    await type(document.querySelector('#game-tags'), text);
    await click(button('Save tags'));
    expect(document.querySelector('.tags-editor [role="alert"]').textContent).toBe('Use up to 12 tags, with 24 characters each.');
    expect(host.calls.some((call) => call.command === 'set_game_preferences')).toBe(false);
  });
});
