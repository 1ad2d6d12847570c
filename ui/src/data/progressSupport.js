// Which community projects have an automatic progress reader, and how far each reader has been
// checked: one row per community catalogue project, in its order.
import { SERIES } from './achievements.js';

// Downloaded public saves each reader was checked with; every other reader has none yet.
export const REAL_SAVE_SAMPLES = {
  zelda64: 1,
  shipwright: 7,
  'jak-and-daxter-opengoal': 4,
  'jak-ii-opengoal': 2,
  'jak-3-opengoal': 10,
  'doukutsu-rs': 5,
  openenroth: 5,
  paperboat: 1,
  '2-ship-2-harkinian': 5,
};

function reasonFor(project, adapter, samples) {
  if (adapter && samples > 0) return `Read-only ${adapter.id} reader. Tested with ${samples} downloaded public saves.`;
  if (adapter) return `Read-only ${adapter.id} reader. Synthetic format contracts; real-save validation pending.`;
  if ((project.platforms || []).includes('PS5')) {
    return 'Console saves are not available to the Windows launcher; no reviewed reader for a supported exported format.';
  }
  return 'No reviewed automatic progress reader yet.';
}

/** The support table of `catalogue` (the community catalogue) against the registry's series. */
export function buildProgressSupport(catalogue, series = SERIES) {
  const adapters = new Map();
  for (const s of series) if (s.adapter && !adapters.has(s.gameId)) adapters.set(s.gameId, s.adapter);
  return {
    version: 1,
    games: catalogue.map((project) => {
      const adapter = adapters.get(project.id) || null;
      const realSaveSamples = REAL_SAVE_SAMPLES[project.id] || 0;
      return {
        gameId: project.id,
        title: project.title,
        category: project.category,
        automatic: Boolean(adapter),
        realSaveSamples,
        reason: reasonFor(project, adapter, realSaveSamples),
      };
    }),
  };
}

/** The coverage list's figures and rows: the games only, automatic rows first, each by title. */
export function coverageOf(support) {
  const games = support.games.filter((row) => row.category === 'Games');
  const byTitle = (a, b) => a.title.localeCompare(b.title);
  const automatic = support.games.filter((row) => row.automatic);
  return {
    automatic: automatic.length,
    games: games.length,
    checkedReaders: support.games.filter((row) => row.realSaveSamples > 0).length,
    rows: [...games.filter((row) => row.automatic).sort(byTitle), ...games.filter((row) => !row.automatic).sort(byTitle)],
  };
}

let coverage = null;

/**
 * The coverage of the community catalogue, loaded once on first use: the catalogue is a module
 * of its own that the community pages share, so the main module does not carry it.
 */
export function loadProgressCoverage() {
  coverage ??= import('../generated/community-catalogue.js').then(({ COMMUNITY_CATALOGUE }) =>
    coverageOf(buildProgressSupport(COMMUNITY_CATALOGUE)));
  return coverage;
}
