// @vitest-environment happy-dom
// The screen table as the one list of screens: the sidebar and the community bar show its rows
// and open them, every row is drawn by something that exists, a name it does not hold is an
// error wherever the page meets one, and the how-to in README.md names what the code reads.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { importsOf } from '../../scripts/check-imports.mjs';
import { click, mountInShell } from '../shell/mountInShell.js';
import { useViewPart } from '../view/context.js';
import { createEmptyState } from '../data/state.js';
import { ICON_PATHS } from '../components/icons.js';
import { Sidebar } from '../shell/Sidebar.jsx';
import { CommunityBar } from '../shell/CommunityBar.jsx';
import { loadCommunityScreen } from '../shell/communityModules.js';
import { readInitialView, SCREENS, viewFromStart, viewReducer } from '../shell/navigation.js';
import {
  backPlace, COMMUNITY_SECTIONS, SCREEN_FIELDS, SCREEN_TABLE, SIDEBAR_GROUPS, screenEntry, sidebarRows,
} from './screenTable.js';

vi.mock('../generated/catalogue.js', () => ({ CATALOGUE: [{ id: 'zelda64', title: 'Zelda' }] }));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

const host = vi.hoisted(() => ({ state: null }));
vi.mock('../host/bridge.js', async () => {
  const { wholeStateReply } = await import('../shell/stateReplies.js');
  return {
  native: true,
  desktopHost: false,
  failureText: String,
  invoke: async (command) => {
    if (command === 'snapshot') return wholeStateReply(host.state);
    if (command === 'local_covers') return {};
    return new Promise(() => {});
  },
  };
});

let unmount = null;
let shown;

function ScreenProbe() {
  shown = useViewPart((view) => ({ screen: view.screen }));
  return null;
}

beforeEach(() => {
  host.state = createEmptyState();
});

afterEach(async () => {
  await unmount?.();
  unmount = null;
});

// Where each sidebar group draws its buttons.
const GROUPS_AT = {
  main: 'nav[aria-label="Main navigation"]', shelves: 'nav[aria-label="Library shelves"]', bottom: '.sidebar-bottom',
};
const groupButtons = (group) => [...document.querySelector(GROUPS_AT[group]).querySelectorAll(':scope > button')];
const labelOf = (button) => button.querySelector('span').textContent;

describe('the sidebar and the community bar', () => {
  it('keep their entries in the order the page has always shown them', () => {
    expect(sidebarRows('main').map((row) => row.sidebar.label)).toEqual([
      'Home', 'My library', 'Discover', 'Wishlist', 'Downloads', 'Activity', 'What’s new', 'Charts', 'Collectibles', 'Community',
    ]);
    expect(sidebarRows('shelves').map((row) => row.sidebar.label)).toEqual(['Favourites']);
    expect(sidebarRows('bottom').map((row) => row.sidebar.label)).toEqual(['Settings & storage']);
    expect(COMMUNITY_SECTIONS.map((row) => row.section)).toEqual(['Discussions', 'People', 'Friends', 'Messages', 'Creators', 'Curators']);
  });

  // The icon falls back to another drawing for a name it does not know, which no one would notice.
  it.each(SCREEN_TABLE.filter((row) => row.sidebar).map((row) => [row.name, row.sidebar.icon]))(
    'draw the %s entry with its own icon, %s',
    (name, icon) => {
      expect(Object.hasOwn(ICON_PATHS, icon)).toBe(true);
    },
  );

  it.each(SIDEBAR_GROUPS)('show the %s rows of the table, and each opens its screen', async (group) => {
    unmount = await mountInShell(Sidebar, ScreenProbe);
    const rows = sidebarRows(group);
    // A shelf group ends with the user's collections, which are no screens of the table.
    const buttons = groupButtons(group).slice(0, rows.length);
    expect(buttons.map(labelOf)).toEqual(rows.map((row) => row.sidebar.label));
    for (const [at, row] of rows.entries()) {
      await click(groupButtons(group)[at]);
      expect(shown.screen).toBe(row.name);
      expect(groupButtons(group)[at].getAttribute('aria-current')).toBe('page');
    }
  });

  it('open each section from the community bar while the sidebar keeps its Community entry lit', async () => {
    unmount = await mountInShell(Sidebar, CommunityBar, ScreenProbe);
    const community = groupButtons('main').find((button) => labelOf(button) === 'Community');
    const sections = () => [...document.querySelectorAll('nav[aria-label="Community sections"] button')];
    expect(sections().map((button) => button.textContent)).toEqual(COMMUNITY_SECTIONS.map((row) => row.section));
    for (const [at, row] of COMMUNITY_SECTIONS.entries()) {
      await click(sections()[at]);
      expect(shown.screen).toBe(row.name);
      expect(sections()[at].getAttribute('aria-current')).toBe('page');
      expect(community.getAttribute('aria-current')).toBe('page');
    }
  });
});

describe('the screens of the table', () => {
  it.each(SCREEN_TABLE.filter((row) => row.community).map((row) => [row.name]))(
    '%s loads a community page that its module exports',
    async (name) => {
      expect(typeof (await loadCommunityScreen(name))).toBe('function');
    },
  );

  it('opens from the address but a collection, which the address cannot name', () => {
    expect(SCREENS).toEqual(SCREEN_TABLE.map((row) => row.name).filter((name) => name !== 'collection'));
    expect(readInitialView('?screen=collection').screen).toBe('home');
  });
});

describe('a screen the table does not hold', () => {
  const view = viewFromStart({ screen: 'library' });
  it.each([
    ['its row', () => screenEntry('shelf')],
    ['a game page’s back link', () => backPlace('shelf', '', [])],
    ['the first view', () => viewFromStart({ screen: 'shelf' })],
    ['navigating to it', () => viewReducer(view, { type: 'navigated', screen: 'shelf' })],
    ['setting it as the screen', () => viewReducer(view, { type: 'changed', key: 'screen', value: 'shelf' })],
    ['setting it from the screen', () => viewReducer(view, { type: 'changed', key: 'screen', value: () => 'shelf' })],
    ['a search on it', () => viewReducer({ ...view, screen: 'shelf' }, { type: 'searched', query: 'z' })],
    ['loading its community page', () => loadCommunityScreen('shelf')],
  ])('is an error for %s', (name, run) => {
    expect(run).toThrow('Unknown screen: shelf');
  });

  it('is told apart from a screen without a community page', () => {
    expect(() => loadCommunityScreen('home')).toThrow('No community page for screen: home');
  });
});

describe('the how-to in README.md', () => {
  const SRC = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
  const REPO = path.resolve(SRC, '../..');
  const readme = readFileSync(path.join(SRC, 'README.md'), 'utf8');
  const howTo = readme.slice(readme.indexOf('## How to add a screen'));
  const step = (number) => {
    const start = howTo.indexOf(`\n${number}. `);
    const end = howTo.indexOf(`\n${number + 1}. `, start);
    return howTo.slice(start, end < 0 ? undefined : end);
  };
  const bullets = (text) => [...text.matchAll(/^ {3}- `([^`]+)`/gm)].map((match) => match[1]);

  it('names every field a row may have, and no other', () => {
    expect(bullets(step(2))).toEqual(SCREEN_FIELDS);
  });

  it('names every file that reads the table', () => {
    const sources = (dir) => readdirSync(dir, { withFileTypes: true }).flatMap((item) => {
      const full = path.join(dir, item.name);
      if (item.isDirectory()) return item.name === 'generated' ? [] : sources(full);
      return /\.(m?jsx?)$/.test(item.name) && !/\.test\./.test(item.name) ? [full] : [];
    });
    const table = path.join(SRC, 'screens/screenTable.js');
    const readers = sources(SRC).filter((file) => importsOf(readFileSync(file, 'utf8'))
      .some(({ specifier }) => path.resolve(path.dirname(file), specifier) === table));
    const named = bullets(step(3).slice(0, step(3).indexOf('Only these')));
    expect(named.sort()).toEqual(readers.map((file) => path.relative(SRC, file)).sort());
  });

  it('names test files that exist', () => {
    const files = [...step(4).matchAll(/`([^`\s]+\.m?js)`/g)].map((match) => match[1]);
    expect(files.length).toBeGreaterThan(0);
    for (const file of files) expect(existsSync(path.join(file.startsWith('tests/') ? REPO : SRC, file)), file).toBe(true);
  });
});
