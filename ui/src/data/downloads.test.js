import { describe, expect, test } from 'vitest';
import {
  bulkControlNotice, downloadOverview, engineRows, firstWaitingId, jobButtons, jobProgress, libraryCheckNotice,
  queuedUpdatesNotice, updateLine, updatesHeading,
} from './downloads.js';

const job = (status, fields = {}) => ({ id: status, gameId: 'g', title: 'Game', status, downloaded: 0, total: 0, speed: 0, ...fields });

describe('job line', () => {
  test.each([
    ['downloading', { downloaded: 3145728, total: 10485760, speed: 524288 }, { max: 10485760, value: 3145728 }, '3.0 MB / 10.0 MB', '512.0 KB/s'],
    ['extracting', { downloaded: 10, total: 10, progress: 40 }, { max: 100, value: 40 }, 'Extracting 40%', ''],
    ['complete', { downloaded: 2048, total: 2048 }, { max: 2048, value: 2048 }, '2.0 KB / 2.0 KB', 'SHA-256 verified · Installed'],
    // A job whose size is not known yet is not shown as done.
    ['queued', {}, { max: null, value: 0 }, '0 B / 0 B', ''],
  ])('%s', (status, fields, bar, left, right) => {
    expect(jobProgress(job(status, fields))).toEqual({ bar, left, right });
  });
});

describe('job buttons', () => {
  const labels = (j, context) => jobButtons(j, context).map((b) => (b.off ? `(${b.label})` : b.label));

  test.each([
    ['queued', 'queued', ['(Up next)', 'Pause', 'Cancel download']],
    ['scheduled', 'other', ['Move to front', 'Pause', 'Cancel download']],
    ['downloading', null, ['Pause', 'Cancel download']],
    ['verifying', null, ['Pause', 'Cancel download']],
    ['paused', null, ['Resume', 'Cancel download']],
    ['failed', null, ['Retry', 'Cancel download']],
    ['cancelled', null, []],
    ['complete', null, ['View game']],
  ])('%s', (status, firstWaiting, expected) => {
    expect(labels(job(status), { firstWaiting, offline: false })).toEqual(expected);
  });

  test('offline keeps Retry and Resume off, not Pause', () => {
    expect(labels(job('failed'), { offline: true })).toEqual(['(Retry)', 'Cancel download']);
    expect(labels(job('paused'), { offline: true })).toEqual(['(Resume)', 'Cancel download']);
    expect(labels(job('downloading'), { offline: true })).toEqual(['Pause', 'Cancel download']);
  });

  test('commands carry the job id', () => {
    const sent = jobButtons({ id: 'j7', status: 'scheduled' }, { firstWaiting: 'j1' }).map((b) => [b.command, b.send]);
    expect(sent).toEqual([
      ['prioritize_download', { id: 'j7' }],
      ['control_download', { id: 'j7', action: 'pause' }],
      ['control_download', { id: 'j7', action: 'cancel' }],
    ]);
  });

  test('two queued jobs: the first waiting one is up next', () => {
    const jobs = [job('complete', { id: 'a' }), job('queued', { id: 'b' }), job('queued', { id: 'c' })];
    expect(firstWaitingId(jobs)).toBe('b');
    expect(firstWaitingId([job('paused')])).toBeNull();
  });
});

describe('download overview', () => {
  test('figures: the first downloading job sets the rate; failed jobs count, overshoot adds nothing', () => {
    const o = downloadOverview(
      [
        job('complete', { total: 100, downloaded: 0 }),
        job('cancelled', { total: 100, downloaded: 0 }),
        job('failed', { total: 1000, downloaded: 400 }),
        job('downloading', { total: 100, downloaded: 300, speed: 2048 }),
        job('downloading', { total: 500, downloaded: 0, speed: 99 }),
        job('queued', { total: 24, downloaded: 0 }),
        job('paused', { total: 0, downloaded: 0 }),
      ],
      {},
    );
    expect([o.rate, o.still, o.waitingPaused]).toEqual(['2.0 KB/s', '1.1 KB', '1 / 1']);
    expect(o.canPause && o.canResume).toBe(true);
  });

  test('idle without a moving transfer; pause and resume need their jobs', () => {
    const o = downloadOverview([job('downloading'), job('complete')], {});
    expect([o.rate, o.remaining, o.canPause, o.canResume]).toEqual(['Idle', '', true, false]);
    expect(downloadOverview([job('failed')], {}).canPause).toBe(false);
  });

  test.each([
    [{ total: 1000, downloaded: 0, speed: 1000 }, 1],
    [{ total: 60 * 1000 + 1, downloaded: 0, speed: 1000 }, 2],
    [{ total: 100, downloaded: 500, speed: 1000 }, 1],
  ])('remaining minutes of %o: %i', (fields, minutes) => {
    expect(downloadOverview([job('downloading', fields)], {}).remaining).toBe(
      `About ${minutes} min remaining for this transfer; verification and extraction follow.`,
    );
  });

  test.each([
    [{}, 'Unlimited speed · Any time'],
    [{ downloadLimitKib: 512, downloadSchedule: false, downloadStart: 1320, downloadEnd: 360 }, '512 KiB/s limit · Any time'],
    [{ downloadLimitKib: 0, downloadSchedule: true, downloadStart: 1320, downloadEnd: 360 }, 'Unlimited speed · 22:00–06:00 local time'],
    [{ downloadSchedule: true, downloadStart: 0, downloadEnd: 75 }, 'Unlimited speed · 00:00–01:15 local time'],
  ])('limits line for %o', (settings, text) => {
    expect(downloadOverview([], settings).limits).toBe(text);
  });

  test('the front-of-queue footnote needs two waiting jobs', () => {
    expect(downloadOverview([job('queued', { id: 1 })], {}).frontNote).toBe('');
    expect(downloadOverview([job('queued', { id: 1 }), job('scheduled', { id: 2 })], {}).frontNote).toBe(
      'Move a waiting download to the front to run after the current job. Your time window still applies.',
    );
  });

  test.each([
    ['pause_all', 3, 'Paused 3 downloads.'],
    ['resume_all', 0, 'Requeued 0 downloads.'],
    ['resume_all', true, 'Requeued 0 downloads.'],
  ])('%s replying %o', (action, reply, text) => {
    expect(bulkControlNotice(action, reply)).toBe(text);
  });
});

describe('engine updates', () => {
  const installed = { managed: true, releaseId: 1, assetId: 10, packageSha256: 'aa', dependencySha256: null, versionLabel: 'v1' };
  const release = (fields) => ({ releaseId: 1, tag: 'v1', assets: [{ id: 10, sha256: 'aa', managed: true }], ...fields });
  const state = {
    entries: [
      { ...installed, gameId: 'same', title: 'Same' },
      { ...installed, gameId: 'newer', title: 'Newer' },
      { ...installed, gameId: 'review', title: 'Review' },
      { ...installed, gameId: 'imported', title: 'Imported', managed: false },
      { ...installed, gameId: 'uncached', title: 'Uncached' },
    ],
    releases: {
      same: release(),
      newer: release({ releaseId: 2, tag: 'v2', prerelease: true, assets: [{ id: 20, sha256: 'bb', managed: true }] }),
      review: release({ releaseId: 3, tag: 'v3', assets: [{ id: 30, sha256: 'cc', managed: false }] }),
      imported: release({ releaseId: 4 }),
    },
  };

  test('update rows and review rows', () => {
    const rows = engineRows(state);
    expect(rows.managed).toBe(4);
    expect(rows.updates.map((r) => r.entry.gameId)).toEqual(['newer']);
    expect(rows.reviews.map((r) => r.entry.gameId)).toEqual(['review']);
    expect(updateLine(rows.updates[0].entry, rows.updates[0].release)).toBe('v1 → v2 · Experimental');
  });

  test('the same rows while the entries and releases stay, new ones when a release moves', () => {
    const rows = engineRows(state);
    expect(engineRows({ ...state, downloads: [{ id: 'job', downloaded: 9 }], running: [{ gameId: 'same' }] })).toBe(rows);
    const moved = engineRows({ ...state, releases: { ...state.releases, same: release({ releaseId: 5, tag: 'v5' }) } });
    expect(moved.updates.map((r) => r.entry.gameId)).toEqual(['same', 'newer']);
  });

  test.each([
    [1, 0, false, '1 update ready.'],
    [2, 1, false, '2 updates ready.'],
    [0, 1, false, '1 release needs review.'],
    [0, 3, true, '3 releases need review.'],
    [0, 0, true, 'No updates in your cache.'],
    [0, 0, false, 'Keep your engines current.'],
  ])('%i updates, %i reviews, compact %s', (updates, reviews, compact, text) => {
    const rows = { updates: Array(updates).fill({}), reviews: Array(reviews).fill({}) };
    expect(updatesHeading(rows, compact)).toBe(text);
  });

  test('notices of the check and of Update all', () => {
    expect(libraryCheckNotice({ checked: 4, available: 1, errors: [] })).toBe('Checked 4 installed projects. 1 updates available.');
    expect(libraryCheckNotice({ checked: 2, available: 0, errors: ['A: down', 'B: gone'] })).toBe(
      'Checked 2 installed projects. 0 updates available. Some checks failed: A: down; B: gone',
    );
    expect(queuedUpdatesNotice({ queued: 1, skipped: 2 })).toBe('Queued 1 engine update; skipped 2 running or already queued projects.');
    expect(queuedUpdatesNotice({ queued: 3, skipped: 0 })).toBe('Queued 3 engine updates; skipped 0 running or already queued projects.');
  });
});
