// The community screens: separate script modules, loaded on first use with their style sheets.
import { loadLazyModule } from '../view/lazy.js';

const sheets = {
  profiles: () => import('../community/styles/profiles.css'),
  friends: () => import('../community/styles/friends.css'),
  forums: () => import('../community/styles/forums.css'),
  messages: () => import('../community/styles/messages.css'),
  charts: () => import('../community/styles/charts.css'),
  creators: () => import('../community/styles/creators.css'),
  curators: () => import('../community/styles/curators.css'),
};

export const COMMUNITY_MODULES = {
  people: { name: 'PeoplePage', loading: 'Opening community profiles…', load: () => import('../community/people.jsx'), sheets: ['profiles'] },
  forums: { name: 'ForumsPage', loading: 'Opening community discussions…', load: () => import('../community/forums.jsx'), sheets: ['profiles', 'forums'] },
  charts: { name: 'ChartsPage', loading: 'Opening community charts…', load: () => import('../community/charts.jsx'), sheets: ['charts'] },
  curators: { name: 'CuratorsPage', loading: 'Opening Curators…', load: () => import('../community/curators.jsx'), sheets: ['profiles', 'creators', 'curators', 'forums'] },
  creators: { name: 'CreatorsPage', loading: 'Opening Creator workspaces…', load: () => import('../community/creators.jsx'), sheets: ['profiles', 'creators', 'forums'] },
  messages: { name: 'MessagesPage', loading: 'Opening Messages…', load: () => import('../community/messages.jsx'), sheets: ['profiles', 'messages', 'forums'] },
  friends: { name: 'FriendsPage', loading: 'Opening Friends…', load: () => import('../community/friends.jsx'), sheets: ['profiles', 'friends'] },
};

export function loadCommunityScreen(screen) {
  const entry = COMMUNITY_MODULES[screen];
  return loadLazyModule(entry.load, entry.sheets.map((name) => sheets[name])).then((module) => module[entry.name]);
}
