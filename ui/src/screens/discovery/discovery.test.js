import { describe, expect, test } from 'vitest';
import { discoveryReason, interestsOf, rankDiscoveryCandidates } from '../../data/discovery.js';
import { CATALOGUE, MANAGED_GAME_IDS } from '../../data/catalogue.js';
import { catalogueValues, queueStatus } from './discoveryLogic.js';
import { createEmptyState } from '../../data/state.js';

const MANAGED = MANAGED_GAME_IDS[0];
const games = [
  { id: 'liked', title: 'Liked', genre: 'Racing', original: 'Saturn', status: 'available' },
  { id: 'same-genre', title: 'G', genre: 'Racing', original: 'Amiga', status: 'development' },
  { id: 'same-system', title: 'S', genre: 'Puzzle', original: 'Saturn', status: 'development' },
  { id: MANAGED, title: 'M', genre: 'Shooter', original: 'Arcade', status: 'development' },
  { id: 'released', title: 'R', genre: 'Sports', original: 'Lynx', status: 'available' },
  { id: 'dev', title: 'D', genre: '', original: 'Jaguar', status: 'experimental' },
  { id: 'own', title: 'Own', original: 'Windows PC', genre: 'Puzzle', custom: true },
];

function stateWith(discovery = {}) {
  const state = createEmptyState();
  state.preferences.games = { liked: { favorite: true } };
  state.preferences.discovery = { ...state.preferences.discovery, ...discovery };
  return state;
}

describe('discovery', () => {
  test('gives the first matching reason', () => {
    const interests = interestsOf(games, stateWith());
    expect(games.slice(1, 6).map((game) => discoveryReason(game, interests))).toEqual([
      'Matches your interest in Racing.',
      'Another project from a system you enjoy: Saturn.',
      'A reviewed engine package is available for managed installation.',
      'A released project you have not explored in a queue yet.',
      'A project in development to keep on your radar.',
    ]);
  });

  test('counts no candidate once every genre is left out, and the lists come from catalogue games only', () => {
    const genres = catalogueValues(games, 'genre');
    expect(genres).toEqual(['Puzzle', 'Racing', 'Shooter', 'Sports']);
    // Only a project without a genre is left; the real catalogue gives every project one.
    expect(rankDiscoveryCandidates(games, stateWith({ excludedGenres: genres })).map((g) => g.id)).toEqual(['dev']);
    expect(rankDiscoveryCandidates(CATALOGUE, stateWith({ excludedGenres: catalogueValues(CATALOGUE, 'genre') })))
      .toEqual([]);
    expect(catalogueValues(games, 'original')).not.toContain('Windows PC');
  });

  test.each([
    ['no queue', {}, { open: false, complete: false, current: null }],
    ['an open queue', { queue: ['released', 'dev'], cursor: 1 }, { open: true, complete: false, current: 'dev' }],
    ['a finished queue', { queue: ['released', 'dev'], cursor: 2 }, { open: false, complete: true, current: null }],
    ['a vanished project', { queue: ['gone'], cursor: 0 }, { open: true, complete: false, current: null }],
  ])('reads %s', (_, discovery, expected) => {
    const status = queueStatus(games, stateWith(discovery));
    expect({ open: status.open, complete: status.complete, current: status.current?.id || null }).toEqual(expected);
  });
});
