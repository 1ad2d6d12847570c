import { describe, expect, test } from 'vitest';
import { checkDownloadPreferences, fieldsChanged, storedFields } from './downloadPreferences.js';

const LIMIT = 'Use a whole-number limit between 0 and 1048576 KiB/s.';
const WINDOW = 'Choose different start and end times, or turn the window off.';
const fields = (patch) => ({ limit: '0', badInput: false, schedule: false, start: '00:00', end: '06:00', ...patch });

describe('download preferences', () => {
  test.each([
    [{ limit: '1048576' }, { downloadLimitKib: 1048576 }],
    [{ limit: '' }, { downloadLimitKib: 0 }],
    [{ limit: '1048577' }, LIMIT],
    [{ limit: '-1' }, LIMIT],
    [{ limit: '2.5' }, LIMIT],
    // A field that could not read its text ("-") is empty to the page but not 0.
    [{ limit: '', badInput: true }, LIMIT],
    [{ schedule: true, start: '22:00', end: '06:00' }, { downloadSchedule: true, downloadStart: 1320, downloadEnd: 360 }],
    [{ schedule: true, start: '08:00', end: '08:00' }, WINDOW],
    [{ schedule: false, start: '08:00', end: '08:00' }, { downloadSchedule: false, downloadStart: 480, downloadEnd: 480 }],
  ])('%o', (patch, outcome) => {
    const checked = checkDownloadPreferences(fields(patch));
    if (typeof outcome === 'string') expect(checked).toEqual({ error: outcome });
    else expect(checked.patch).toMatchObject(outcome);
  });

  test('changed compares numbers and clock texts with the stored values', () => {
    const settings = { downloadLimitKib: 0, downloadSchedule: false, downloadStart: 0, downloadEnd: 360 };
    const stored = storedFields(settings);
    expect(stored).toEqual(fields({}));
    expect(storedFields({})).toEqual(stored);
    expect(fieldsChanged(stored, settings)).toBe(false);
    expect(fieldsChanged({ ...stored, limit: '' }, settings)).toBe(false);
    expect(fieldsChanged({ ...stored, limit: '5120' }, settings)).toBe(true);
    expect(fieldsChanged({ ...stored, end: '06:01' }, settings)).toBe(true);
    expect(fieldsChanged({ ...stored, limit: '', badInput: true }, settings)).toBe(true);
  });
});
