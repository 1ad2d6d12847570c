// @vitest-environment happy-dom
// The shell's machinery under a fake host bridge whose replies the test releases by hand.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, useContext } from 'react';
import { mountInShell, useWholeView } from './mountInShell.js';
import { ViewStoreContext, useActions } from '../view/context.js';
import { createEmptyState } from '../data/state.js';
import { POLL_INTERVAL_MS } from '../data/config.js';
import { wholeStateReply } from './stateReplies.js';

vi.mock('../generated/catalogue.js', () => ({ CATALOGUE: [{ id: 'zelda64', title: 'Zelda' }] }));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

// Each call waits until the test answers it; the test can answer `snapshot` at once instead.
const host = vi.hoisted(() => ({ calls: [], autoSnapshot: false, revision: 0 }));
vi.mock('../host/bridge.js', async () => {
  const { wholeStateReply } = await import('./stateReplies.js');
  return {
  native: true,
  desktopHost: false,
  failureText: (failure) => (typeof failure === 'string' ? failure : String(failure)),
  invoke: (command, args) => {
    if (command === 'snapshot' && host.autoSnapshot) {
      host.revision += 1;
      return Promise.resolve(wholeStateReply({ ...host.emptyState, running: [{ gameId: 'zelda64', seconds: host.revision }] }));
    }
    return new Promise((resolve, reject) => host.calls.push({ command, args, resolve, reject }));
  },
  };
});

let unmount;
let seen;

function ActionsReader() {
  seen.actions.push(useActions());
  return null;
}

function StoreReader() {
  seen.stores.push(useContext(ViewStoreContext));
  return null;
}

function ViewReader() {
  seen.views.push(useWholeView());
  return null;
}

async function mount() {
  unmount = await mountInShell(ActionsReader, ViewReader);
}

// Lets the timers run for `ms` and every reply that is ready arrive.
async function wait(ms) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function answer(call, reply) {
  await act(async () => {
    call.resolve(reply);
    await vi.advanceTimersByTimeAsync(0);
  });
}

// Starts an action inside the page and hands back its promise without waiting for it.
async function start(action) {
  const result = {};
  await act(async () => {
    result.done = action();
  });
  return result;
}

const snapshots = () => host.calls.filter((call) => call.command === 'snapshot');

beforeEach(() => {
  vi.useFakeTimers();
  host.calls = [];
  host.autoSnapshot = false;
  host.emptyState = createEmptyState();
  seen = { actions: [], views: [], stores: [] };
});

afterEach(async () => {
  await unmount();
  vi.useRealTimers();
});

describe('the two contexts', () => {
  it('a component that reads only the actions does not render again when a poll brings a new state', async () => {
    host.autoSnapshot = true;
    await mount();
    await wait(0);
    const rendersAfterStart = seen.views.length;
    for (const tick of [1, 2, 3]) await wait(POLL_INTERVAL_MS);
    expect(seen.views.length).toBeGreaterThanOrEqual(rendersAfterStart + 3);
    expect(seen.views.at(-1).running('zelda64').seconds).toBe(host.revision);
    expect(seen.actions).toHaveLength(1);
  });

  it('a component that reads only the view\'s store does not render again when a poll brings a new view', async () => {
    host.autoSnapshot = true;
    unmount = await mountInShell(StoreReader, ViewReader);
    await wait(0);
    const views = seen.views.length;
    for (const tick of [1, 2, 3]) await wait(POLL_INTERVAL_MS);
    expect(seen.views.length).toBeGreaterThanOrEqual(views + 3);
    expect(seen.stores).toHaveLength(1);
    expect(seen.stores[0].get().running('zelda64').seconds).toBe(host.revision);
  });

  it('keeps the cards\' part of the view while a poll brings only a running game\'s next second', async () => {
    host.autoSnapshot = true;
    await mount();
    await wait(POLL_INTERVAL_MS);
    const cards = seen.views.at(-1).cardParts;
    expect(cards.running('zelda64')).toBe(true);
    for (const tick of [1, 2, 3]) await wait(POLL_INTERVAL_MS);
    expect(seen.views.at(-1).running('zelda64').seconds).toBe(host.revision);
    expect(seen.views.at(-1).cardParts).toBe(cards);
  });

  it('keeps the same actions while navigation, banners and busy change the view', async () => {
    host.autoSnapshot = true;
    await mount();
    const actions = seen.actions[0];
    await act(async () => {
      actions.nav('forums', '', 'openmw');
      actions.setNotice('Saved.');
      actions.setDialog({ kind: 'add' });
    });
    const result = await start(() => actions.mutate('open_folder', { gameId: null }));
    expect(seen.views.at(-1)).toMatchObject({ busy: 'open_folder', screen: 'forums', forumProject: 'openmw',
      notice: '', dialog: { kind: 'add' } });
    await answer(host.calls.find((call) => call.command === 'open_folder'), null);
    await act(async () => expect(await result.done).toBe(true));
    expect(seen.views.at(-1).busy).toBe('');
    expect(new Set(seen.actions).size).toBe(1);
  });
});

describe('the poll', () => {
  it('skips its ticks while a snapshot is unanswered and keeps its interval', async () => {
    await mount();
    expect(snapshots().map((call) => call.args)).toEqual([{ includeReleases: true, holds: {} }]);
    await wait(POLL_INTERVAL_MS * 2);
    expect(snapshots()).toHaveLength(1);

    await answer(snapshots()[0], wholeStateReply(createEmptyState()));
    await answer(host.calls.find((call) => call.command === 'local_covers'), {});
    await wait(POLL_INTERVAL_MS);
    expect(snapshots().map((call) => call.args.includeReleases)).toEqual([true, false]);
    // The poll says which state it holds: the one the first read gave.
    expect(snapshots()[1].args.holds).toEqual({ run: 'tests', version: snapshots()[1].args.holds.version });

    // The core answers late: three ticks pass without a second read.
    await wait(POLL_INTERVAL_MS * 3);
    expect(snapshots()).toHaveLength(2);
    await answer(snapshots()[1], wholeStateReply(createEmptyState()));
    await wait(POLL_INTERVAL_MS - 1);
    expect(snapshots()).toHaveLength(2);
    await wait(1);
    expect(snapshots()).toHaveLength(3);
  });

  it('polls again after a read that failed, and shows the failure', async () => {
    await mount();
    await answer(snapshots()[0], wholeStateReply(createEmptyState()));
    await wait(POLL_INTERVAL_MS);
    await act(async () => {
      snapshots()[1].reject('Library busy.');
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(seen.views.at(-1).error).toBe('Library busy.');
    await wait(POLL_INTERVAL_MS);
    expect(snapshots()).toHaveLength(3);
  });

  it('skips a tick while the read after a command is unanswered', async () => {
    await mount();
    await answer(snapshots()[0], wholeStateReply(createEmptyState()));
    const actions = seen.actions[0];
    const result = await start(() => actions.mutate('open_folder', { gameId: null }));
    await answer(host.calls.find((call) => call.command === 'open_folder'), null);
    expect(snapshots().at(-1).args.includeReleases).toBe(true);
    await wait(POLL_INTERVAL_MS * 2);
    expect(snapshots()).toHaveLength(2);
    await answer(snapshots()[1], wholeStateReply(createEmptyState()));
    await act(async () => expect(await result.done).toBe(true));
    await wait(POLL_INTERVAL_MS);
    expect(snapshots()).toHaveLength(3);
  });
});

describe('a preference save', () => {
  it('shows once its command succeeds, before the read after it; a refused one shows nothing', async () => {
    await mount();
    await answer(snapshots()[0], wholeStateReply(createEmptyState()));
    const actions = seen.actions[0];
    const favourite = () => seen.views.at(-1).gamePrefs('zelda64').favorite;

    const saved = await start(() => actions.updatePreference('zelda64', { favorite: true }));
    expect(favourite()).toBe(false);
    await answer(host.calls.find((call) => call.command === 'set_game_preferences'), null);
    // The read after the command is still on its way.
    expect(snapshots()).toHaveLength(2);
    expect(favourite()).toBe(true);
    const stored = createEmptyState();
    stored.preferences.games.zelda64 = seen.views.at(-1).state.preferences.games.zelda64;
    await answer(snapshots()[1], wholeStateReply(stored));
    await act(async () => expect(await saved.done).toBe(true));
    expect(favourite()).toBe(true);

    const refused = await start(() => actions.updatePreference('zelda64', { favorite: false }));
    await act(async () => {
      host.calls.filter((call) => call.command === 'set_game_preferences').at(-1).reject('Library busy.');
      await vi.advanceTimersByTimeAsync(0);
    });
    await act(async () => expect(await refused.done).toBe(false));
    expect(favourite()).toBe(true);
    expect(seen.views.at(-1).error).toBe('Library busy.');
    expect(snapshots()).toHaveLength(2);
  });
});
