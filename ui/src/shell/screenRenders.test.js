// @vitest-environment happy-dom
// What a poll renders on each screen while it is open: nothing when the reply is the one before,
// and, for a change, only the parts that show what changed (for a game, its own card or row).
import { takeRenders } from './renderProbe.js';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { App } from './App.jsx';
import { mountElement } from './mountElement.js';
import { loadCommunityScreen } from './communityModules.js';
import { screenEntry } from '../screens/screenTable.js';
import { createEmptyState } from '../data/state.js';
import { POLL_INTERVAL_MS } from '../data/config.js';
import { GameCard } from '../components/GameCard.jsx';
import { GameListRow } from '../screens/GameListRow.jsx';
import { DetailActionBar } from '../screens/detail/DetailActionBar.jsx';
import { GameSidebar } from '../screens/detail/GameSidebar.jsx';
import { DownloadJob } from '../screens/downloads/DownloadJob.jsx';
import { DownloadOverview } from '../screens/downloads/DownloadOverview.jsx';
import { ConnectionCard } from '../screens/settings/ConnectionCard.jsx';
import { DownloadPreferencesCard } from '../screens/settings/DownloadPreferencesCard.jsx';

vi.mock('../generated/catalogue.js', () => ({
  CATALOGUE: ['zelda64', 'openmw', 'ship'].map((id) => ({
    id, title: `Game ${id}`, kind: 'Engine', original: 'N64', status: 'available', description: '', requirements: '',
  })),
}));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

// The bridge hands back the very value it gave last when the core's text is unchanged; every
// command but the two the start-up read needs stays unanswered.
const host = vi.hoisted(() => ({ reply: null, reads: 0 }));
vi.mock('../host/bridge.js', async () => {
  const { wholeStateReply } = await import('./stateReplies.js');
  return {
  native: true,
  desktopHost: false,
  failureText: (failure) => String(failure),
  invoke: (command) => {
    if (command === 'snapshot') {
      host.reads += 1;
      return Promise.resolve(wholeStateReply(host.reply));
    }
    if (command === 'local_covers') return Promise.resolve({});
    return new Promise(() => {});
  },
  };
});

const entry = (gameId) => ({
  gameId, title: `Game ${gameId}`, executable: `/games/${gameId}.exe`, args: '', managed: false, addedAt: 1,
});
const job = (id, gameId, fields) => ({
  id, gameId, title: `Game ${gameId}`, release: { tag: 'v1' }, asset: { name: `${gameId}.zip` }, downloaded: 0, total: 4096,
  speed: 0, ...fields,
});

// Three games in the library, `ship` running for a minute, one transfer under way and one failed;
// the library shown as `view` (the grid when none).
function baseReply(view) {
  const reply = { ...createEmptyState(), entries: [entry('openmw'), entry('ship'), entry('zelda64')] };
  if (view) reply.preferences.settings.view = view;
  reply.preferences.activity = {
    ship: { lastPlayed: 5, launches: 1, totalSeconds: 60, sessions: [{ startedAt: 5, seconds: 60 }] },
    openmw: { lastPlayed: 4, launches: 1, totalSeconds: 30 },
  };
  reply.running = [{ gameId: 'ship', seconds: 60 }];
  reply.downloads = [
    job('job-a', 'openmw', { status: 'downloading', downloaded: 1024, speed: 256 }),
    job('job-b', 'zelda64', { status: 'failed', error: 'The connection dropped.' }),
  ];
  return reply;
}

const copy = (value) => JSON.parse(JSON.stringify(value));

// The changes a poll brings, each made to a copy of the reply before it.
const CHANGES = {
  nextSecond: (reply) => {
    reply.running[0].seconds += 1;
  },
  shipFavourite: (reply) => {
    reply.preferences.games.ship = { favorite: true };
  },
  shipPlayed: (reply) => {
    reply.preferences.activity.ship.totalSeconds = 7200;
  },
  failedJobText: (reply) => {
    reply.downloads[1].error = 'The server refused the range.';
  },
  transferMoved: (reply) => {
    reply.downloads[0].downloaded = 3072;
  },
  pauseSwitch: (reply) => {
    reply.preferences.settings.pauseDownloadsWhilePlaying = false;
  },
  speedLimit: (reply) => {
    reply.preferences.settings.downloadLimitKib = 512;
  },
};

// screen, its start, what shows it, the change, the components that may render for it (a label,
// the component and, for a row, the id it is given or the game it shows) and the library's view;
// what renders inside an allowed component is allowed with it.
const ACTION_BAR = ['DetailActionBar', DetailActionBar];
const CASES = [
  ['home', { screen: 'home' }, '.game-card', 'shipPlayed', [['ship card', GameCard, 'ship']]],
  ['home', { screen: 'home' }, '.game-card', 'nextSecond', []],
  ['library grid', { screen: 'library' }, '.game-card', 'shipPlayed', [['ship card', GameCard, 'ship']]],
  ['library list', { screen: 'library' }, '.game-list article', 'shipPlayed', [['ship row', GameListRow, 'ship']], 'list'],
  ['game page', { screen: 'library', game: 'ship' }, '.game-detail', 'shipPlayed', [ACTION_BAR]],
  ['game page', { screen: 'library', game: 'ship' }, '.game-detail', 'nextSecond', [ACTION_BAR]],
  ['game page', { screen: 'library', game: 'ship' }, '.game-detail', 'shipFavourite', [['GameSidebar', GameSidebar]]],
  ['game page', { screen: 'library', game: 'zelda64' }, '.game-detail', 'shipPlayed', []],
  ['game page', { screen: 'library', game: 'zelda64' }, '.game-detail', 'nextSecond', []],
  ['game page, manage tab', { screen: 'library', game: 'ship', panel: 'manage' }, '.manage-files', 'nextSecond', [ACTION_BAR]],
  ['downloads', { screen: 'downloads' }, '.download-job', 'failedJobText', [['job-b row', DownloadJob, 'job-b']]],
  ['downloads', { screen: 'downloads' }, '.download-job', 'transferMoved',
    [['job-a row', DownloadJob, 'job-a'], ['DownloadOverview', DownloadOverview]]],
  ['downloads', { screen: 'downloads' }, '.download-job', 'nextSecond', []],
  ['settings', { screen: 'settings' }, '.settings', 'pauseSwitch', [['ConnectionCard', ConnectionCard]]],
  ['settings', { screen: 'settings' }, '.settings', 'speedLimit', [['DownloadPreferencesCard', DownloadPreferencesCard]]],
  ['settings', { screen: 'settings' }, '.settings', 'nextSecond', []],
  ['history', { screen: 'history' }, '.activity-list', 'nextSecond', []],
  ['notifications', { screen: 'notifications' }, '.notification-centre', 'nextSecond', []],
  ['release notes', { screen: 'news' }, '.release-feed-screen', 'nextSecond', []],
  ['collectibles', { screen: 'collectibles' }, '.collectibles-page', 'nextSecond', []],
  ['wishlist', { screen: 'wishlist' }, '.wishlist', 'nextSecond', []],
  ['discovery queue', { screen: 'queue' }, '.discovery-queue', 'nextSecond', []],
  ['ignored projects', { screen: 'ignored' }, '.ignored-projects', 'nextSecond', []],
  ['discover', { screen: 'discover' }, '.shelf-screen', 'nextSecond', []],
  ['charts', { screen: 'charts' }, '.native-charts', 'nextSecond', []],
  ...['people', 'forums', 'friends', 'messages', 'creators', 'curators'].map((screen) => [screen, { screen }, '#content', 'nextSecond', []]),
];

const loadCuratorPanel = () => Promise.all([
  import('../community/curators/CuratorDiscoveryPanel.jsx'),
  import('../community/styles/creators.css'),
  import('../community/styles/curators.css'),
]);

let mounted;

async function advance(ms) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const allows = (allowed) => (component) =>
  allowed.some(([, type, id]) => component.type === type &&
    (id === undefined || (component.props?.id ?? component.props?.game?.id) === id));

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(async () => {
  await mounted.unmount();
  vi.useRealTimers();
});

describe.each(CASES)('on %s, a poll', (screen, start, shows, change, allowed, view) => {
  it(`with ${change} renders only ${allowed.map(([label]) => label).join(', ') || 'nothing of it'}`, async () => {
    host.reply = baseReply(view);
    // A community page is its own module: loaded here first, it is on the page within the start.
    if (screenEntry(start.screen).community) await loadCommunityScreen(start.screen);
    // So is the Discover shelf's curator panel: a module first compiled while the fake clock runs
    // would arrive, and render, in the middle of the polls.
    if (start.screen === 'discover') await loadCuratorPanel();
    mounted = await mountElement(createElement(App, { initialView: start }));
    // The start-up read, then the mascot's arrival scene on its own clock.
    await advance(0);
    await advance(3000);
    expect(mounted.container.querySelector(shows)).not.toBeNull();
    expect(mounted.container.querySelector('.lazy-loading')).toBeNull();
    takeRenders();

    const reads = host.reads;
    for (let i = 0; i < 3; i += 1) await advance(POLL_INTERVAL_MS);
    expect(host.reads - reads).toBe(3);
    expect(takeRenders().map((render) => render.name)).toEqual([]);

    const next = copy(host.reply);
    CHANGES[change](next);
    host.reply = next;
    await advance(POLL_INTERVAL_MS);
    const renders = takeRenders();
    const allowedHere = allows(allowed);
    const others = renders.filter((render) => !allowedHere(render) && !render.within.some(allowedHere));
    expect(others.map((render) => render.name)).toEqual(['ShellProvider']);
    for (const rule of allowed) expect(renders.some(allows([rule])), rule[0]).toBe(true);
  });
});
