// @vitest-environment happy-dom
// The screen table as the one list of screens: the sidebar and the community bar show its rows
// and open them, every row is drawn by something that exists, and a name it does not hold is an
// error wherever the page meets one.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { click, mountInShell } from '../shell/mountInShell.js';
import { useViewPart } from '../view/context.js';
import { createEmptyState } from '../data/state.js';
import { Sidebar } from '../shell/Sidebar.jsx';
import { CommunityBar } from '../shell/CommunityBar.jsx';
import { loadCommunityScreen } from '../shell/communityModules.js';
import { readInitialView, SCREENS, viewFromStart, viewReducer } from '../shell/navigation.js';
import { backPlace, COMMUNITY_SECTIONS, SCREEN_TABLE, SIDEBAR_GROUPS, screenEntry, sidebarRows } from './screenTable.js';

vi.mock('../generated/catalogue.js', () => ({ CATALOGUE: [{ id: 'zelda64', title: 'Zelda' }] }));
vi.mock('../generated/registry.js', () => ({ INSTALLER_REGISTRY: {} }));

const host = vi.hoisted(() => ({ state: null }));
vi.mock('../host/bridge.js', () => ({
  native: true,
  desktopHost: false,
  failureText: String,
  invoke: async (command) => {
    if (command === 'snapshot') return host.state;
    if (command === 'local_covers') return {};
    return new Promise(() => {});
  },
}));

let unmount = null;
let shown;

function ScreenProbe() {
  shown = useViewPart((view) => ({ screen: view.screen, collection: view.collection }));
  return null;
}

beforeEach(() => {
  host.state = createEmptyState();
});

afterEach(async () => {
  await unmount?.();
  unmount = null;
});

const GROUP_NAVS = { main: 'Main navigation', shelves: 'Library shelves', bottom: '.sidebar-bottom' };
const groupButtons = (group) => {
  const name = GROUP_NAVS[group];
  const root = name.startsWith('.') ? document.querySelector(name) : document.querySelector(`nav[aria-label="${name}"]`);
  return [...root.querySelectorAll(':scope > button')];
};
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
