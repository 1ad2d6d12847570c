// @vitest-environment happy-dom
// What a poll renders: nothing when the core's reply is the one before, and only the changed
// game's own card or row when one game changed.
import { takeRenders } from './renderProbe.js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { App } from './App.jsx';
import { mountElement } from './mountElement.js';
import { GameCard } from '../components/GameCard.jsx';
import { GameListRow } from '../screens/GameListRow.jsx';
import { createEmptyState } from '../data/state.js';
import { POLL_INTERVAL_MS } from '../data/config.js';

vi.mock('../generated/catalogue.js', () => ({
  CATALOGUE: ['zelda64', 'openmw', 'ship'].map((id) => ({
    id, title: `Game ${id}`, kind: 'Engine', original: 'N64', status: 'available', description: '', requirements: '',
  })),
}));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

// The bridge hands back the very value it gave last when the core's text is unchanged.
const host = vi.hoisted(() => ({ reply: null, reads: 0 }));
vi.mock('../host/bridge.js', () => ({
  native: true,
  desktopHost: false,
  failureText: (failure) => String(failure),
  invoke: (command) => {
    if (command === 'snapshot') {
      host.reads += 1;
      return Promise.resolve(host.reply);
    }
    if (command === 'local_covers') return Promise.resolve({});
    return new Promise(() => {});
  },
}));

const entry = (gameId) => ({
  gameId, title: `Game ${gameId}`, executable: `/games/${gameId}.exe`, args: '', managed: false, addedAt: 1,
});

// The reply with three games in the library, `ship` played for `seconds`.
function replyWith(seconds, listView) {
  const reply = {
    ...createEmptyState(),
    entries: [entry('openmw'), entry('ship'), entry('zelda64')],
  };
  reply.preferences.activity = { ship: { lastPlayed: 5, launches: 1, totalSeconds: seconds } };
  if (listView) reply.preferences.settings.view = listView;
  return JSON.parse(JSON.stringify(reply));
}

let mounted;

async function mount(initialView) {
  mounted = await mountElement(createElement(App, { initialView }));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
  return mounted.container;
}

async function poll() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  await mounted.unmount();
  vi.useRealTimers();
});

describe.each([
  ['home', { screen: 'home' }, GameCard],
  ['library grid', { screen: 'library' }, GameCard],
  ['library list', { screen: 'library' }, GameListRow, 'list'],
])('a poll on %s', (name, initialView, piece, listView) => {
  it('renders nothing while the reply is unchanged, then only the changed game', async () => {
    host.reply = replyWith(60, listView);
    const container = await mount(initialView);
    expect(container.querySelectorAll('.game-card, .game-list article').length).toBeGreaterThan(0);
    // The mascot's arrival scene plays out first; it renders on its own clock.
    await act(async () => {
      await vi.advanceTimersByTimeAsync(3000);
    });
    takeRenders();

    const reads = host.reads;
    for (let i = 0; i < 3; i += 1) await poll();
    expect(host.reads - reads).toBe(3);
    expect(takeRenders()).toEqual([]);

    host.reply = replyWith(7200, listView);
    await poll();
    const renders = takeRenders();
    const ofShip = (component) => component.type === piece && component.props.game.id === 'ship';
    expect(renders.filter(ofShip)).not.toEqual([]);
    expect(renders.filter((render) => !ofShip(render) && !render.within.some(ofShip)).map((render) => render.name)).toEqual(['ShellProvider']);
  });
});
