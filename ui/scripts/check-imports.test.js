import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { layerFaults } from './check-imports.mjs';

const SRC = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');

let root;
afterEach(() => root && rmSync(path.dirname(root), { recursive: true, force: true }));

// The tree stands for the page's src/ folder, so that paths from the page's root (/src/...) reach it.
function tree(files) {
  root = path.join(mkdtempSync(path.join(tmpdir(), 'page-layers-')), 'src');
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    writeFileSync(path.join(root, name), text);
  }
  return root;
}

describe('page layer check', () => {
  it('finds no import in the page that runs up or round', () => {
    expect(layerFaults(SRC)).toEqual([]);
  });

  it('accepts imports down the layers and within a folder', () => {
    const faults = layerFaults(tree({
      'data/games.js': "import { a } from './format.js';\nimport 'react';",
      'screens/Home.jsx': "import { A } from '../components/A.jsx';\nimport '../styles/home.css';\nimport { B } from '../community/B.jsx';",
      'shell/App.jsx': "const Home = () => import('../screens/Home.jsx');\nexport { Shelf } from '../screens/Shelf.jsx';",
      'shell/screens.js': "const one = (name) => import(`../screens/${name}.jsx`);\nconst all = import.meta.glob(['/src/screens/*.jsx', '!**/*.test.js']);",
      'shell/rules.ts': "import type { Game } from '/src/data/games.js';\nimport { A } from './App.jsx';",
      'shell/App.test.ts': "import { D } from '../main.jsx';",
      'shell/App.test.js': "import { C } from '../shell/App.jsx';\nimport { D } from '../main.jsx';",
      'components/Art.jsx': "// import { E } from '../shell/App.jsx';\n/* import '../screens/Home.jsx'; */",
      'main.jsx': "import { App } from './shell/App.jsx';",
      'community/charts.jsx': "import { View } from './charts/View.jsx';",
      'community/charts/View.jsx': "import { rank } from './paging.js';\nimport { kit } from '../kit/index.js';",
      'community/charts/paging.js': "import { hash } from '../sha256.js';",
      'community/sha256.js': '',
      'community/kit/index.js': '',
      'community/charts/View.test.js': "import { Page } from '../charts.jsx';\nimport { poll } from '../../shell/App.jsx';",
      'data/format.js': "import { labels } from './labels.js';",
      'data/labels.js': "import { games } from './games.js';",
    }));
    expect(faults).toEqual([]);
  });

  const round = (...parts) => `a circle between folders (${parts.join(' -> ')})`;
  it.each([
    ['two folders of one layer that import each other', {
      'community/forums/text.js': "import { limit } from '../messages/rules.js';",
      'community/messages/rules.js': "export const limit = 1;\nimport { text } from '../forums/text.js';",
    }, [
      `community/forums/text.js:1: imports ../messages/rules.js, ${round('community/forums', 'community/messages', 'community/forums')}`,
      `community/messages/rules.js:2: imports ../forums/text.js, ${round('community/messages', 'community/forums', 'community/messages')}`,
    ]],
    ['a longer round through a file beside the folders, from the page root', {
      'community/forums/Post.jsx': "import { tool } from '../tools.js';",
      'community/tools.js': "import { Thread } from '/src/community/messages/Thread.jsx';",
      'community/messages/Thread.jsx': "import { Post } from '../forums/Post.jsx';",
    }, [
      `community/forums/Post.jsx:1: imports ../tools.js, ${round('community/forums', 'community/tools.js', 'community/messages', 'community/forums')}`,
      `community/messages/Thread.jsx:1: imports ../forums/Post.jsx, ${round('community/messages', 'community/forums', 'community/tools.js', 'community/messages')}`,
      `community/tools.js:1: imports /src/community/messages/Thread.jsx, ${round('community/tools.js', 'community/messages', 'community/forums', 'community/tools.js')}`,
    ]],
    ['two subfolders of one page', {
      'screens/detail/panels/Notes.jsx': "import { hero } from '../hero/Hero.jsx';",
      'screens/detail/hero/Hero.jsx': "const notes = () => import('../panels/Notes.jsx');",
    }, [
      `screens/detail/hero/Hero.jsx:1: imports ../panels/Notes.jsx, ${round('screens/detail/hero', 'screens/detail/panels', 'screens/detail/hero')}`,
      `screens/detail/panels/Notes.jsx:1: imports ../hero/Hero.jsx, ${round('screens/detail/panels', 'screens/detail/hero', 'screens/detail/panels')}`,
    ]],
    ['a test that reaches into a sibling folder which imports its own', {
      'community/forums/text.js': '',
      'community/forums/text.test.js': "import { limit } from '../messages/rules.js';",
      'community/messages/rules.js': "import { text } from '../forums/text.js';",
    }, [
      `community/forums/text.test.js:1: imports ../messages/rules.js, ${round('community/forums', 'community/messages', 'community/forums')}`,
      `community/messages/rules.js:1: imports ../forums/text.js, ${round('community/messages', 'community/forums', 'community/messages')}`,
    ]],
  ])('names %s', (_, files, faults) => {
    expect(layerFaults(tree({ ...files, 'data/games.js': '' }))).toEqual(faults);
  });

  it.each([
    ['a planted upward import', 'data/downloads.js', "import { x } from '../shell/state.js';",
      'data/downloads.js:1: imports ../shell/state.js, a layer above (shell)'],
    ['an import split over lines', 'components/Card.jsx', "import {\n  a,\n  b,\n} from '../screens/screenLogic.js';",
      'components/Card.jsx:4: imports ../screens/screenLogic.js, a layer above (screens)'],
    ['a re-export', 'community/kit/index.js', "export { useView } from '../../shell/context.js';",
      'community/kit/index.js:1: imports ../../shell/context.js, a layer above (shell)'],
    ['a module loaded on use', 'view/lazy.js', "\nconst load = () => import('../community/forums.jsx');",
      'view/lazy.js:2: imports ../community/forums.jsx, a layer above (community)'],
    ['a neighbour of the same layer', 'styles/base.js', "import '../brand/mark.svg?url';",
      'styles/base.js:1: imports ../brand/mark.svg?url, its own layer (brand)'],
    ['a path out of the page', 'host/bridge.js', "import x from '../../tests/fake.mjs';",
      'host/bridge.js:1: imports ../../tests/fake.mjs, outside every layer'],
    ['a folder the README does not name', 'extras/tool.js', "import { a } from '../data/games.js';",
      'extras/tool.js:1: extras is in no layer of the README'],
    ['a path from the page root', 'components/Cover.jsx', "import { poll } from '/src/shell/polling.js';",
      'components/Cover.jsx:1: imports /src/shell/polling.js, a layer above (shell)'],
    ['a root path out of the page', 'view/theme.js', "import '/tests/fake.mjs';",
      'view/theme.js:1: imports /tests/fake.mjs, outside every layer'],
    ['a template import', 'view/screens.js', "const load = (name) => import(`../screens/${name}.jsx`);",
      'view/screens.js:1: imports ../screens/${name}.jsx, a layer above (screens)'],
    ['a template import of any folder', 'view/any.js', "const load = (part) => import(`../${part}/index.js`);",
      'view/any.js:1: imports ../${part}/index.js, which may reach any layer'],
    ['a glob import', 'data/all.js', "const pages = import.meta.glob('../community/**/*.jsx', { eager: true });",
      'data/all.js:1: imports ../community/**/*.jsx, a layer above (community)'],
    ['a glob in a list from the page root', 'host/all.js', "const pages = import.meta.glob([\n  './*.js',\n  '/src/shell/*.jsx',\n]);",
      'host/all.js:3: imports /src/shell/*.jsx, a layer above (shell)'],
    ['a TypeScript file', 'data/rules.ts', "import type { State } from '../shell/state';",
      'data/rules.ts:1: imports ../shell/state, a layer above (shell)'],
  ])('names %s', (_, file, text, fault) => {
    expect(layerFaults(tree({ [file]: text, 'data/games.js': '' }))).toEqual([fault]);
  });
});
