// @vitest-environment happy-dom
// Names from outside with a direction override (U+202E) in them, on every screen that shows one:
// each such name stands in a <bdi> of its own, so it cannot turn around the text beside it.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { App } from './App.jsx';
import { mountElement } from './mountElement.js';
import { createEmptyState } from '../data/state.js';

vi.mock('../generated/catalogue.js', () => ({
  CATALOGUE: ['zelda64', 'openmw'].map((id) => ({
    id, title: `Game ${id}`, kind: 'Engine', original: 'N64', status: 'available', description: '', requirements: '',
    source: `https://github.com/owner/${id}`,
  })),
}));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

const host = vi.hoisted(() => ({ reply: null }));
vi.mock('../host/bridge.js', async () => {
  const { wholeStateReply } = await import('./stateReplies.js');
  return {
  native: true,
  desktopHost: false,
  failureText: (failure) => String(failure),
  invoke: (command) => {
    if (command === 'snapshot') return Promise.resolve(wholeStateReply(host.reply));
    if (command === 'local_covers') return Promise.resolve({});
    return new Promise(() => {});
  },
  };
});

const RLO = '\u202E';
const CUSTOM_TITLE = `${RLO}exe.sdrawkcab`;
const TAG = `v2${RLO}-kcab`;
const RELEASE_NAME = `Spring ${RLO}etadpu`;
const ASSET = `${RLO}piz.swodniw`;
const DIRECTION_CONTROL = /[\u202A-\u202E\u2066-\u2069]/;

function reply() {
  const state = createEmptyState();
  state.entries = [
    { gameId: 'custom-1', title: CUSTOM_TITLE, executable: '/games/a.exe', args: '', managed: false, addedAt: 1, custom: true },
    { gameId: 'zelda64', title: 'Game zelda64', executable: '/games/z.exe', args: '', managed: false, addedAt: 2 },
  ];
  state.preferences.games.zelda64 = { followed: true };
  state.preferences.activity = {
    'custom-1': { lastPlayed: 5, launches: 1, totalSeconds: 60, sessions: [{ startedAt: 5, endedAt: 65, seconds: 60 }] },
  };
  state.releases = {
    zelda64: {
      gameId: 'zelda64', releaseId: 5, tag: TAG, name: RELEASE_NAME, body: '', url: 'https://github.com/a/b/releases/tag/v2',
      publishedAt: '2026-12-01T00:00:00Z', checkedAt: 1_800_000_000_000, prerelease: false,
      assets: [{
        id: 3, name: ASSET, size: 10, url: 'https://github.com/a/b/releases/download/v2/a.zip', sha256: 'a'.repeat(64),
        managed: true, integritySource: 'github', dependency: null,
      }],
    },
  };
  state.downloads = [{
    id: 'job-1', gameId: 'custom-1', title: CUSTOM_TITLE, release: { tag: TAG }, asset: { name: ASSET },
    status: 'failed', error: 'The connection dropped.', downloaded: 0, total: 10, speed: 0, progress: 0,
  }];
  state.notifications.items = [{
    id: 'n1', category: 'updates', gameId: 'zelda64', title: 'Release checked: Game zelda64',
    message: `${TAG} · ${RELEASE_NAME}. Open the project to read the developer's release notes.`,
    createdAt: 1_800_000_000_000, readAt: 0,
  }, {
    id: 'n2', category: 'downloads', gameId: 'custom-1', title: `${CUSTOM_TITLE} download needs attention`,
    message: 'The connection dropped.', createdAt: 1_800_000_000_001, readAt: 0,
  }];
  return state;
}

// Every text node that holds a direction control, and the element around it.
function controlledTexts(root) {
  const walker = document.createTreeWalker(root, 4 /* NodeFilter.SHOW_TEXT */);
  const found = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (DIRECTION_CONTROL.test(node.data)) found.push(node);
  }
  return found;
}

let mounted;
afterEach(async () => {
  await mounted?.unmount();
  mounted = null;
});

describe.each([
  ['home', { screen: 'home' }, [CUSTOM_TITLE]],
  ['library grid', { screen: 'library' }, [CUSTOM_TITLE]],
  ['the custom game', { screen: 'library', game: 'custom-1' }, [CUSTOM_TITLE]],
  ['a game with a release', { screen: 'library', game: 'zelda64' }, [TAG, ASSET]],
  ['downloads', { screen: 'downloads' }, [CUSTOM_TITLE, TAG, ASSET]],
  ['notifications', { screen: 'notifications' }, [CUSTOM_TITLE, TAG, RELEASE_NAME]],
  ['history', { screen: 'history' }, [CUSTOM_TITLE]],
  ['release notes', { screen: 'news' }, [RELEASE_NAME]],
])('on %s', (label, start, shown) => {
  it('each outside name stands isolated on its own', async () => {
    host.reply = reply();
    mounted = await mountElement(createElement(App, { initialView: start }));
    await act(async () => {});
    const texts = controlledTexts(mounted.container);
    for (const name of shown) expect(texts.map((node) => node.data), name).toContain(name);
    for (const node of texts) {
      expect(node.parentElement.tagName, node.data).toBe('BDI');
      expect(node.parentElement.textContent).toBe(node.data);
    }
  });
});
