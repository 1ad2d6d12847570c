// What the download desk, its overview and the engine updates panel show of the core's queue
// and release cache. Pure: every figure comes from the state record.
import { remembered } from './remembered.js';
import { formatBytes, minutesToClock } from './format.js';
import { hasManagedUpdate, lacksManagedPackage } from './updates.js';
import { isActiveJob } from './state.js';

const WAITING = new Set(['queued', 'scheduled']);
const PAUSABLE = new Set(['queued', 'scheduled', 'downloading', 'verifying', 'extracting', 'activating']);
const ENDED = new Set(['complete', 'cancelled']);

export const isWaitingJob = (job) => WAITING.has(job?.status);

/**
 * For a message that a job was added: whether a later state contradicts it, because the job with
 * `id` has since failed or been cancelled.
 */
export const jobUndone = (id) => (state) =>
  (state?.downloads || []).some((job) => job.id === id && (job.status === 'failed' || job.status === 'cancelled'));

/** The id of the job that runs after the current one: the first waiting job in queue order. */
export function firstWaitingId(jobs) {
  return (jobs || []).find(isWaitingJob)?.id ?? null;
}

/** The progress bar and the measure line of one job. A `max` of null draws an indeterminate bar. */
export function jobProgress(job) {
  const extracting = job.status === 'extracting';
  const total = Number(job.total) || 0;
  const bar = extracting
    ? { max: 100, value: Number(job.progress) || 0 }
    : { max: total > 0 ? total : null, value: Number(job.downloaded) || 0 };
  const left = extracting
    ? `Extracting ${Number(job.progress) || 0}%`
    : `${formatBytes(job.downloaded)} / ${formatBytes(job.total)}`;
  let right = '';
  if (Number(job.speed)) right = `${formatBytes(job.speed)}/s`;
  else if (job.status === 'complete') right = 'SHA-256 verified · Installed';
  return { bar, left, right };
}

/**
 * The buttons of one job, in order. `kind` is the button's look, `send` the command arguments
 * (null for the page's own "View game"); `off` says the button is disabled apart from host and busy.
 */
export function jobButtons(job, { firstWaiting, offline }) {
  const { id, status } = job;
  const buttons = [];
  if (WAITING.has(status)) {
    const next = id === firstWaiting;
    buttons.push({ label: next ? 'Up next' : 'Move to front', kind: 'secondary', off: next, command: 'prioritize_download', send: { id } });
  }
  if (status === 'paused' || status === 'failed') {
    buttons.push({ label: status === 'failed' ? 'Retry' : 'Resume', kind: 'secondary', off: Boolean(offline),
      command: 'control_download', send: { id, action: 'resume' } });
  }
  if (!ENDED.has(status) && status !== 'paused' && status !== 'failed') {
    buttons.push({ label: 'Pause', kind: 'secondary', off: false, command: 'control_download', send: { id, action: 'pause' } });
  }
  if (!ENDED.has(status)) {
    buttons.push({ label: 'Cancel download', kind: 'text', off: false, command: 'control_download', send: { id, action: 'cancel' } });
  }
  if (status === 'complete') buttons.push({ label: 'View game', kind: 'view', off: false, command: null, send: null });
  return buttons;
}

/** The overview's three figures, its limits line, its two footnotes and what its buttons may do. */
export function downloadOverview(jobs, settings) {
  const list = jobs || [];
  const s = settings || {};
  const current = list.find((job) => job.status === 'downloading');
  const speed = Number(current?.speed) || 0;
  const still = list
    .filter((job) => !ENDED.has(job.status))
    .reduce((sum, job) => sum + Math.max(0, (Number(job.total) || 0) - (Number(job.downloaded) || 0)), 0);
  const waiting = list.filter(isWaitingJob).length;
  const paused = list.filter((job) => job.status === 'paused').length;
  const limit = Number(s.downloadLimitKib) || 0;
  const hours = s.downloadSchedule
    ? `${minutesToClock(s.downloadStart ?? 0)}–${minutesToClock(s.downloadEnd ?? 360)} local time`
    : 'Any time';
  let remaining = '';
  if (speed > 0) {
    const left = Math.max(0, (Number(current.total) || 0) - (Number(current.downloaded) || 0));
    const minutes = Math.max(1, Math.ceil(left / speed / 60));
    remaining = `About ${minutes} min remaining for this transfer; verification and extraction follow.`;
  }
  return {
    rate: speed > 0 ? `${formatBytes(speed)}/s` : 'Idle',
    still: formatBytes(still),
    waitingPaused: `${waiting} / ${paused}`,
    limits: `${limit ? `${limit} KiB/s limit` : 'Unlimited speed'} · ${hours}`,
    remaining,
    frontNote: waiting > 1 ? 'Move a waiting download to the front to run after the current job. Your time window still applies.' : '',
    canPause: list.some((job) => PAUSABLE.has(job.status)),
    canResume: paused > 0,
  };
}

/** The notice after "Pause all" or "Resume all". */
export function bulkControlNotice(action, reply) {
  const n = typeof reply === 'number' ? reply : 0;
  return action === 'pause_all' ? `Paused ${n} downloads.` : `Requeued ${n} downloads.`;
}

/**
 * The managed entries with a newer reviewed package (updates) and those whose release lacks one
 * (reviews). Made again only when the entries or the releases moved.
 */
export const engineRows = remembered(makeEngineRows, (state) => [state?.entries, state?.releases]);

function makeEngineRows(state) {
  const rows = (state?.entries || [])
    .filter((entry) => entry.managed)
    .map((entry) => ({ entry, release: state.releases?.[entry.gameId] }));
  return {
    managed: rows.length,
    updates: rows.filter(({ entry, release }) => hasManagedUpdate(entry, release)),
    reviews: rows.filter(({ entry, release }) => lacksManagedPackage(entry, release)),
  };
}

export function updatesHeading({ updates, reviews }, compact) {
  if (updates.length) return `${updates.length} ${updates.length === 1 ? 'update' : 'updates'} ready.`;
  if (reviews.length) return reviews.length === 1 ? '1 release needs review.' : `${reviews.length} releases need review.`;
  return compact ? 'No updates in your cache.' : 'Keep your engines current.';
}

/** "{versionLabel} → {tag}" of an update row. */
export function updateLine(entry, release) {
  return `${entry.versionLabel || ''} → ${release.tag}${release.prerelease ? ' · Experimental' : ''}`;
}

export function libraryCheckNotice(summary) {
  const errors = summary?.errors || [];
  const tail = errors.length ? ` Some checks failed: ${errors.join('; ')}` : '';
  return `Checked ${summary?.checked ?? 0} installed projects. ${summary?.available ?? 0} updates available.${tail}`;
}

export function queuedUpdatesNotice(reply) {
  const queued = reply?.queued ?? 0;
  return `Queued ${queued} engine update${queued === 1 ? '' : 's'}; skipped ${reply?.skipped ?? 0} running or already queued projects.`;
}

export const firstManagedAsset = (release) => (release?.assets || []).find((asset) => asset && asset.managed) || null;

/** Whether a game has a job that is not finished. */
export const hasActiveJob = (jobs, gameId) => (jobs || []).some((job) => job.gameId === gameId && isActiveJob(job));
