// @vitest-environment happy-dom
// What a command renders in a large library: the runner's busy mark and the refreshed record
// reach the few parts that show them, not every card on the shelf.
import { takeCommits, takeRenders } from './renderProbe.js';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { App } from './App.jsx';
import { mountElement } from './mountElement.js';
import { createEmptyState } from '../data/state.js';
import { GameCard } from '../components/GameCard.jsx';
import { GameListRow } from '../screens/GameListRow.jsx';
import { DownloadJob } from '../screens/downloads/DownloadJob.jsx';

const IDS = vi.hoisted(() => Array.from({ length: 500 }, (_, index) => `game-${String(index).padStart(3, '0')}`));

vi.mock('../generated/catalogue.js', () => ({
  CATALOGUE: IDS.map((id) => ({
    id, title: `Game ${id}`, kind: 'Engine', original: 'N64', status: 'available', description: '', requirements: '',
    image: `/art/${id}.png`,
  })),
}));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

// The core as the page sees it: a snapshot of the record, and the preference edit and the queue's
// reordering, answered once the test lets them go so that the busy mark has a commit of its own.
const host = vi.hoisted(() => ({ reply: null, pending: [] }));
vi.mock('../host/bridge.js', async () => {
  const { wholeStateReply } = await import('./stateReplies.js');
  return {
  native: true,
  desktopHost: true,
  failureText: (failure) => String(failure),
  invoke: (command, args) => {
    if (command === 'snapshot') return Promise.resolve(wholeStateReply(host.reply));
    if (command === 'local_covers') return Promise.resolve(Object.fromEntries(IDS.map((id) => [id, `/covers/${id}.png`])));
    if (command === 'set_game_preferences') {
      return new Promise((resolve) => host.pending.push(() => {
        const next = JSON.parse(JSON.stringify(host.reply));
        next.preferences.games[args.gameId] = args.value;
        host.reply = next;
        resolve(null);
      }));
    }
    if (command === 'prioritize_download') {
      return new Promise((resolve) => host.pending.push(() => {
        const next = JSON.parse(JSON.stringify(host.reply));
        const at = next.downloads.findIndex((job) => job.id === args.id);
        next.downloads.unshift(...next.downloads.splice(at, 1));
        host.reply = next;
        resolve(null);
      }));
    }
    return new Promise(() => {});
  },
  };
});

// A fifth of the games are managed installs with a newer release cached, so the library's
// updates panel lists a hundred of them, as with the benchmarks' full data folder.
const MANAGED = IDS.slice(0, 100);

function libraryReply(view) {
  const reply = createEmptyState();
  reply.preferences.settings.view = view;
  reply.entries = IDS.map((gameId) => ({
    gameId, title: `Game ${gameId}`, executable: `/games/${gameId}.exe`, args: '', addedAt: 1,
    managed: MANAGED.includes(gameId), releaseId: 1, assetId: 2, versionLabel: 'v1',
  }));
  reply.releases = Object.fromEntries(MANAGED.map((gameId) => [gameId, {
    gameId, releaseId: 3, tag: 'v2', assets: [{ id: 4, name: `${gameId}.zip`, size: 1024, sha256: 'a'.repeat(64), managed: true }],
  }]));
  reply.preferences.settings.checkUpdatesOnStart = false;
  return reply;
}

let mounted;
afterEach(async () => {
  await mounted?.unmount();
});

// The library's view, what shows a game, its command button and the component that shows it.
const VIEWS = [
  ['grid', '.game-card', '.quick-play', GameCard],
  ['list', '.game-list article', '.button', GameListRow],
];

describe.each(VIEWS)('a command in a library of 500 games shown as a %s', (view, shows, command, Shows) => {
  it('renders a few dozen components per commit for one favourite click', async () => {
    host.reply = libraryReply(view);
    mounted = await mountElement(createElement(App, { initialView: { screen: 'library' } }));
    await act(async () => {});
    const cards = mounted.container.querySelectorAll(shows);
    expect(cards).toHaveLength(500);
    expect(mounted.container.querySelectorAll('.update-row')).toHaveLength(MANAGED.length);
    const quickPlay = cards[7].querySelector(command);
    expect(quickPlay.disabled).toBe(false);
    takeRenders();
    takeCommits();

    const star = mounted.container.querySelector('[aria-label="Favourite Game game-007"]');
    await act(async () => star.click());
    // While the edit runs, every card's quick-play button waits for it.
    expect(quickPlay.disabled).toBe(true);
    expect(host.pending).toHaveLength(1);
    await act(async () => host.pending.shift()());
    await act(async () => {});

    expect(star.getAttribute('aria-label')).toBe('Unfavourite Game game-007');
    expect(star.getAttribute('aria-pressed')).toBe('true');
    expect(quickPlay.disabled).toBe(false);
    const renders = takeRenders();
    const commits = takeCommits();
    const cardRenders = renders.filter((render) => render.type === Shows).map((render) => render.props.game.id);
    console.log(`favourite click on the ${view}: ${commits.length} commits, components rendered per commit`,
      commits.map((commit) => `${commit.rendered} of ${commit.mounted}`).join(', '));
    expect(new Set(cardRenders)).toEqual(new Set(['game-007']));
    for (const commit of commits) expect(commit.rendered).toBeLessThanOrEqual(50);
  });
});

// A hundred waiting jobs, as many as the benchmarks' full data folder holds.
function queueReply() {
  const reply = libraryReply('grid');
  reply.downloads = IDS.slice(0, 100).map((gameId, index) => ({
    id: `job-${index}`, gameId, title: `Game ${gameId}`, status: 'queued', release: { tag: 'v2' }, asset: { name: `${gameId}.zip` },
    downloaded: 0, total: 4096, speed: 0,
  }));
  return reply;
}

describe('a command on the downloads desk with a hundred jobs', () => {
  it('renders the jobs it moves, a few dozen components per commit', async () => {
    host.reply = queueReply();
    mounted = await mountElement(createElement(App, { initialView: { screen: 'downloads' } }));
    await act(async () => {});
    const jobs = mounted.container.querySelectorAll('.download-job');
    expect(jobs).toHaveLength(100);
    const front = [...jobs[7].querySelectorAll('button')].find((button) => button.textContent === 'Move to front');
    takeRenders();
    takeCommits();

    await act(async () => front.click());
    expect(front.disabled).toBe(true);
    await act(async () => host.pending.shift()());
    await act(async () => {});

    const moved = mounted.container.querySelectorAll('.download-job');
    expect(moved[0].querySelector('h2').textContent).toBe('Game game-007');
    const frontOf = (job) => [...job.querySelectorAll('button')].find((button) => button.textContent === 'Move to front');
    expect(frontOf(moved[1]).disabled).toBe(false);
    const commits = takeCommits();
    const jobRenders = takeRenders().filter((render) => render.type === DownloadJob).map((render) => render.props.id);
    console.log('move to front on the desk: components rendered per commit', commits.map((commit) => commit.rendered).join(', '));
    // Moving one job to the front changes the first waiting job: the two that trade places.
    expect(new Set(jobRenders)).toEqual(new Set(['job-7', 'job-0']));
    for (const commit of commits) expect(commit.rendered).toBeLessThanOrEqual(50);
  });
});
