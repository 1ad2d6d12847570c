// The chart selection the shell keeps, read from the start address, and the two forms made from
// it: the request parameters (whose JSON text is the view's identity) and the public share query.
export const CHART_KINDS = ['interest', 'releases'];
export const CHART_PERIODS = ['7d', '30d', 'all'];
export const CHART_PERIOD_LABELS = {
  '7d': 'Last 7 complete UTC days',
  '30d': 'Last 30 complete UTC days',
  all: 'All recorded history',
};
export const CHART_PLATFORMS = ['PC', 'PS5'];
export const CHART_CATEGORIES = ['All', 'Games', 'Emulators', 'Apps', 'Tools'];

export const MAX_CHART_GENRE_CHARS = 80;
export const MAX_CHART_QUERY_CHARS = 100;

export const DEFAULT_CHART_SELECTION = Object.freeze({
  kind: 'interest', period: '7d', platform: 'PC', category: 'All', genre: 'All', query: '',
  includePrereleases: false, snapshot: '', after: '',
});

/** The selection named by an address's query text (`?chart=releases&find=…`). */
export function parseChartSelection(search, defaultPlatform = 'PC') {
  const params = search instanceof URLSearchParams ? search : new URLSearchParams(search || '');
  const pick = (name, choices, fallback) => (choices.includes(params.get(name)) ? params.get(name) : fallback);
  const kind = pick('chart', CHART_KINDS, 'interest');
  return {
    kind,
    period: pick('period', CHART_PERIODS, '7d'),
    platform: pick('platform', CHART_PLATFORMS, defaultPlatform),
    category: pick('category', CHART_CATEGORIES, 'All'),
    genre: (params.get('genre') ?? 'All').slice(0, MAX_CHART_GENRE_CHARS),
    query: (params.get('find') ?? '').slice(0, MAX_CHART_QUERY_CHARS).trim(),
    includePrereleases: kind === 'releases' && params.get('previews') === '1',
    snapshot: params.get('snapshot') ?? '',
    after: params.get('page') ?? '',
  };
}

/** The parameters of a chart request, keys in their fixed order; absent ones left out. */
export function chartRequestParams(selection) {
  const params = {
    kind: selection.kind,
    period: selection.period,
    platform: selection.platform,
    category: selection.category,
    genre: selection.genre,
  };
  if (selection.query) params.q = selection.query;
  if (selection.kind === 'releases' && selection.includePrereleases) params.previews = '1';
  if (selection.snapshot) params.snapshot = selection.snapshot;
  if (selection.after) params.after = selection.after;
  return params;
}

/** Two selections show the same chart view when these texts are equal. */
export function chartIdentity(selection) {
  return JSON.stringify(chartRequestParams(selection));
}

/** The query text of the public chart address: what `parseChartSelection` reads back. */
export function chartShareQuery(selection) {
  const { kind, q, after, ...rest } = chartRequestParams(selection);
  const record = { ...rest, chart: kind };
  if (q !== undefined) record.find = q;
  if (after !== undefined) record.page = after;
  return new URLSearchParams(record).toString();
}
