// Paging a ranked chart in pages of 20. A cursor names the first item's offset and is bound to
// the snapshot and to a hash of the filters, so a page of another view can never be shown as
// this one's.
import { sha256Hex } from '../sha256.js';
import { chartFilters, compareText, rankWithComparison } from './chartRanking.js';

export const CHART_PAGE_SIZE = 20;
export const MAX_CHART_CURSOR_OFFSET = 1000;
const CURSOR_FORM = /^[A-Za-z0-9_-]{1,1024}$/;

export const INVALID_CURSOR = 'This chart page cursor is invalid.';
export const FILTERS_CHANGED = 'These chart filters changed. Start from the first page.';
export const OTHER_CHART = 'This saved snapshot belongs to another chart.';
export const OUTSIDE_CHART = 'This page is outside the saved chart. Return to its first page.';

/** A failure of the page-side paging, with `code` and `status` as the community errors have. */
export class ChartError extends Error {
  constructor(message, code, status) {
    super(message);
    this.name = 'ChartError';
    this.code = code;
    this.status = status;
  }
}

const invalidCursor = () => new ChartError(INVALID_CURSOR, 'invalid_cursor', 400);
const chartChanged = (message) => new ChartError(message, 'chart_changed', 409);

export function encodeChartCursor(cursor) {
  const bytes = new TextEncoder().encode(JSON.stringify(cursor));
  let binary = '';
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

export function decodeChartCursor(text) {
  try {
    const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
  } catch {
    throw invalidCursor();
  }
}

/** The filters of request parameters, as the hash and the page view name them. */
export function filtersOfParams(params) {
  return chartFilters({
    platform: params.platform,
    category: params.category,
    genre: params.genre,
    query: typeof params.q === 'string' ? params.q.trim() : '',
    includePrereleases: params.previews === '1',
  });
}

/** Lower-case hexadecimal SHA-256 of the filters' JSON text, keys in their fixed order. */
export function chartFilterHash(kind, period, filters) {
  const { platform, category, genre, query, includePrereleases } = filters;
  const text = JSON.stringify({ kind, period, platform, category, genre, query, includePrereleases });
  return sha256Hex(text);
}

function cursorOffset(after, snapshotId, hash) {
  if (!after) return 0;
  if (typeof after !== 'string' || !CURSOR_FORM.test(after)) throw invalidCursor();
  const cursor = decodeChartCursor(after);
  const offset = cursor?.offset;
  if (cursor?.version !== 1 || !Number.isInteger(offset) || offset < 1 || offset > MAX_CHART_CURSOR_OFFSET) {
    throw invalidCursor();
  }
  if (cursor.snapshot !== snapshotId || cursor.filters !== hash) throw chartChanged(FILTERS_CHANGED);
  return offset;
}

const distinctSorted = (values) => [...new Set(values.filter((v) => typeof v === 'string' && v))].sort(compareText);

function pageItem(item, kind) {
  const shown = {
    project: item.project, rank: item.rank, previousRank: item.previousRank, movement: item.movement,
    comparisonDay: item.comparisonDay,
  };
  if (kind === 'releases') return { ...shown, release: item.release, source: item.source };
  return { ...shown, interest: item.interest };
}

/** The page view of a document reply for request parameters; throws a ChartError. */
export async function pageChartReply(reply, params) {
  const kind = params.kind || 'interest';
  const period = params.period || '7d';
  const filters = filtersOfParams(params);
  const transport = {};
  if (reply?.transport !== undefined) transport.transport = reply.transport;
  if (reply?.cacheWarning !== undefined) transport.cacheWarning = reply.cacheWarning;
  if (!reply?.available) {
    return { ...reply, available: false, kind, period, items: [], total: 0, nextCursor: null, filters };
  }
  // The document's window stands in when the snapshot record leaves its own out.
  const snapshot = { ...reply.snapshot, window: reply.snapshot?.window ?? reply.document?.window };
  if (snapshot.kind !== kind || snapshot.period !== period || (params.snapshot && snapshot.id !== params.snapshot)) {
    throw chartChanged(OTHER_CHART);
  }
  const hash = await chartFilterHash(kind, period, filters);
  const offset = cursorOffset(params.after, snapshot.id, hash);
  const ranked = rankWithComparison(reply.document, filters, reply.previousDocument || null);
  if (offset > 0 && offset >= ranked.length) throw new ChartError(OUTSIDE_CHART, 'invalid_cursor', 400);
  const items = ranked.slice(offset, offset + CHART_PAGE_SIZE);
  const to = offset + items.length;
  const cursorAt = (at) => encodeChartCursor({ version: 1, snapshot: snapshot.id, filters: hash, offset: at });
  const rows = Array.isArray(reply.document?.rows) ? reply.document.rows : [];
  return {
    available: true,
    kind,
    period,
    snapshot,
    comparison: reply.comparison ?? null,
    filters,
    choices: {
      platforms: ['PC', 'PS5'],
      categories: distinctSorted(rows.map((row) => row?.project?.category)),
      genres: distinctSorted(rows.map((row) => row?.project?.genre)),
    },
    total: ranked.length,
    page: {
      offset,
      from: items.length ? offset + 1 : 0,
      to,
      previousCursor: offset > CHART_PAGE_SIZE ? cursorAt(offset - CHART_PAGE_SIZE) : null,
    },
    items: items.map((item) => pageItem(item, kind)),
    nextCursor: to < ranked.length ? cursorAt(to) : null,
    ...transport,
  };
}
