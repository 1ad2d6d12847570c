// The download preferences card's fields and the checks it makes before the core sees them.
import { clockToMinutes, minutesToClock } from './format.js';

export const LIMIT_MAX_KIB = 1048576;
export const LIMIT_REFUSAL = 'Use a whole-number limit between 0 and 1048576 KiB/s.';
export const WINDOW_REFUSAL = 'Choose different start and end times, or turn the window off.';
export const SPEED_PRESETS = [
  ['Unlimited', 0],
  ['1 MiB/s', 1024],
  ['5 MiB/s', 5120],
];

/** The card's fields for the stored settings. */
export function storedFields(settings) {
  const s = settings || {};
  return {
    limit: String(s.downloadLimitKib ?? 0),
    badInput: false,
    schedule: Boolean(s.downloadSchedule),
    start: minutesToClock(s.downloadStart ?? 0),
    end: minutesToClock(s.downloadEnd ?? 360),
  };
}

/** The limit field's number: an empty field is 0; text the field could not read is NaN. */
export function limitValue(fields) {
  if (fields.badInput) return Number.NaN;
  return String(fields.limit).trim() === '' ? 0 : Number(fields.limit);
}

export function fieldsChanged(fields, settings) {
  const stored = storedFields(settings);
  return (
    limitValue(fields) !== Number(stored.limit) ||
    fields.schedule !== stored.schedule ||
    fields.start !== stored.start ||
    fields.end !== stored.end
  );
}

/** The settings patch to save, or the sentence that refuses the fields. */
export function checkDownloadPreferences(fields) {
  const limit = limitValue(fields);
  if (!Number.isInteger(limit) || limit < 0 || limit > LIMIT_MAX_KIB) return { error: LIMIT_REFUSAL };
  const start = clockToMinutes(fields.start);
  const end = clockToMinutes(fields.end);
  if (fields.schedule && start === end) return { error: WINDOW_REFUSAL };
  return { patch: { downloadLimitKib: limit, downloadSchedule: fields.schedule, downloadStart: start, downloadEnd: end } };
}
