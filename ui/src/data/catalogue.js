// The page's copies of the catalogue and the installer registry, generated at build time from
// the same sources as the core's, plus the lists derived from them once.
import { CATALOGUE } from '../generated/catalogue.js';
import { INSTALLER_REGISTRY } from '../generated/registry.js';

export { CATALOGUE, INSTALLER_REGISTRY };

const managed = Object.entries(INSTALLER_REGISTRY).filter(([, support]) => support && support.recipe);

export const MANAGED_GAME_IDS = managed.map(([id]) => id);
export const ENGINE_GAME_IDS = managed.filter(([, s]) => s.mode === 'engine').map(([id]) => id);
export const SETUP_GAME_IDS = managed.filter(([, s]) => s.mode === 'setup').map(([id]) => id);

export const CATALOGUE_IDS = new Set(CATALOGUE.map((game) => game.id));

export const STATUS_LABELS = {
  available: 'Released',
  experimental: 'Experimental',
  'build-kit': 'Build kit',
  development: 'In development',
  'source-only': 'Source only',
};

export const BacklogOptions = [
  { value: '', label: 'Unsorted' },
  { value: 'unplayed', label: 'Want to play' },
  { value: 'playing', label: 'Playing' },
  { value: 'completed', label: 'Completed' },
  { value: 'on-hold', label: 'On hold' },
];

const MANUAL_SUPPORT = {
  mode: 'manual',
  notes: 'This is your own executable. Its installation is managed outside lanternoak.',
};

export function supportFor(gameId) {
  return Object.hasOwn(INSTALLER_REGISTRY, gameId) ? INSTALLER_REGISTRY[gameId] : MANUAL_SUPPORT;
}
