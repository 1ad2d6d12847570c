import { describe, expect, test } from 'vitest';
import { formatMegabytes, isUpdateView, launcherUpdateMessage, updatePercentage } from './launcherUpdates.js';

describe('the tester update status line', () => {
  test.each([
    [{ status: 'idle' }, 'Automatic updates are off. You can still check manually.'],
    [{ status: 'checking' }, 'Checking for a new tester build…'],
    [{ status: 'paused' }, 'The download is paused. Check again when you are ready to retry.'],
    [{ status: 'downloading', version: '0.15.12' }, 'Downloading 0.15.12 in the background…'],
    [{ status: 'downloading', version: '' }, 'Downloading the next build in the background…'],
    [{ status: 'ready', version: '0.15.12' }, 'Version 0.15.12 is ready. Restart when it suits you.'],
    [{ status: 'current' }, 'You have the latest tester build.'],
    [{ status: 'error' }, 'The update could not finish. Your current app is unchanged.'],
    [{ status: 'offline' }, 'Updates are paused in offline mode.'],
    [{ status: 'installing' }, 'Restarting to apply the verified update…'],
    [{ status: 'disabled' }, 'Your app will check for tester updates shortly.'],
    [{ status: 'toString' }, 'Your app will check for tester updates shortly.'],
    [{ status: 'downloading', offline: true }, 'Updates are paused in offline mode.'],
    [{ status: 'error', offline: true }, 'Updates are paused in offline mode.'],
    [{ status: 'ready', version: '1.0.0', offline: true }, 'Version 1.0.0 is ready. Restart when it suits you.'],
  ])('%o', (view, text) => {
    expect(launcherUpdateMessage(view)).toBe(text);
  });
});

describe('sizes and progress', () => {
  test.each([
    [0, '0.0 MB'],
    [-5, '0.0 MB'],
    [undefined, '0.0 MB'],
    [1048576, '1.0 MB'],
    [3 * 1048576 + 524288, '3.5 MB'],
  ])('%s bytes read %s', (bytes, text) => {
    expect(formatMegabytes(bytes)).toBe(text);
  });

  test.each([
    [{ downloaded: 1, total: 3 }, 33],
    [{ downloaded: 2, total: 3 }, 67],
    [{ downloaded: 9, total: 4 }, 100],
    [{ downloaded: 5, total: 0 }, null],
    [{ downloaded: 5, total: null }, null],
    [{ downloaded: 5 }, null],
  ])('%o is %s per cent', (view, percent) => {
    expect(updatePercentage(view)).toBe(percent);
  });

  test('only a reply naming its channel is a view', () => {
    expect([{ channel: 'testers' }, { channel: '' }, { status: 'ready' }, null, 'testers'].map(isUpdateView))
      .toEqual([true, false, false, false, false]);
  });
});
