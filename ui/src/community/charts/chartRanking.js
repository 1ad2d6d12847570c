// Ranking a chart document under the member's filters, and the movement against the previous
// snapshot ranked with the same filters (so ranks compare within the same population).

/** Orders two texts by their UTF-16 code units: −1, 0 or 1. */
export function compareText(a, b) {
  if (a < b) return -1;
  return a > b ? 1 : 0;
}

const text = (value) => (typeof value === 'string' ? value : '');

/** Filters with their defaults filled in. */
export function chartFilters(filters = {}) {
  return {
    platform: filters.platform || 'PC',
    category: filters.category || 'All',
    genre: filters.genre || 'All',
    query: text(filters.query),
    includePrereleases: filters.includePrereleases === true,
  };
}

function timeOf(value, fallback) {
  const time = Date.parse(text(value));
  return Number.isNaN(time) ? fallback : time;
}

function matchesFilters(project, { platform, category, genre }, needle) {
  if (!Array.isArray(project.platforms) || !project.platforms.includes(platform)) return false;
  if (category !== 'All' && project.category !== category) return false;
  if (genre !== 'All' && project.genre !== genre) return false;
  if (!needle) return true;
  return `${text(project.title)} ${text(project.author)} ${text(project.subtitle)}`.toLowerCase().includes(needle);
}

/** The rows that count under the filters, best first, numbered from 1 (`rank`). */
export function rankChartRows(document, filters) {
  const wanted = chartFilters(filters);
  const window = document?.window || {};
  const from = window.from ? timeOf(window.from, -Infinity) : -Infinity;
  const to = timeOf(window.to, -Infinity);
  const needle = wanted.query.trim().toLowerCase();
  const releasesChart = document?.kind === 'releases';
  const items = [];
  for (const row of Array.isArray(document?.rows) ? document.rows : []) {
    const project = row?.project;
    if (!project || !matchesFilters(project, wanted, needle)) continue;
    if (!releasesChart) {
      if (typeof row.interest === 'number' && row.interest > 0) items.push({ ...row, score: row.interest });
      continue;
    }
    const release = (Array.isArray(row.releases) ? row.releases : []).find((candidate) => {
      if (candidate?.prerelease && !wanted.includePrereleases) return false;
      const published = timeOf(candidate?.publishedAt, NaN);
      return published >= from && published < to;
    });
    if (release) items.push({ ...row, score: Date.parse(release.publishedAt), release });
  }
  items.sort((a, b) => b.score - a.score || compareText(text(a.project.id), text(b.project.id)));
  return items.map((item, index) => ({ ...item, rank: index + 1 }));
}

export const COMPARISON_MISMATCH = 'The comparison must be a real earlier snapshot of this chart.';

/** Ranked items with `previousRank`, `movement` and `comparisonDay` against `previous` (or null). */
export function rankWithComparison(document, filters, previous) {
  if (previous && (previous.kind !== document.kind || previous.period !== document.period
    || !(compareText(text(previous.day), text(document.day)) < 0))) {
    throw new Error(COMPARISON_MISMATCH);
  }
  const ranked = rankChartRows(document, filters);
  if (!previous) return ranked.map((item) => ({ ...item, previousRank: null, movement: null, comparisonDay: null }));
  const before = new Map(rankChartRows(previous, filters).map((item) => [item.project.id, item.rank]));
  return ranked.map((item) => {
    const previousRank = before.get(item.project.id) ?? null;
    return {
      ...item,
      previousRank,
      movement: previousRank === null ? 'new' : previousRank - item.rank,
      comparisonDay: previous.day,
    };
  });
}
