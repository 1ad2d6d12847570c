// Dates and snapshot choices as the charts screen shows them: "en-GB" forms in UTC.
const DATE = { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' };
const DATE_TIME = { ...DATE, hour: '2-digit', minute: '2-digit', timeZoneName: 'short' };

/** A date ("3 May 2024"), with time "3 May 2024, 00:05 UTC"; unreadable values show as they are. */
export function formatChartDate(value, withTime = false) {
  if (value === undefined || value === null || value === '') return 'Unavailable';
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return String(value);
  return new Intl.DateTimeFormat('en-GB', withTime ? DATE_TIME : DATE).format(date);
}

/** The label of a snapshot day in the snapshot choice. */
export function snapshotDayLabel(day) {
  return `${formatChartDate(`${day}T00:00:00Z`)} · 00:00 UTC`;
}

/**
 * The options of the snapshot choice after "Latest published": the history's snapshots, with the
 * shown snapshot first when the history lacks it, and a stand-in for a selected snapshot that is
 * not among them yet.
 */
export function snapshotOptions(history, shownSnapshot, selectedId, failed) {
  const options = history.filter((item) => item && typeof item.id === 'string')
    .map((item) => ({ value: item.id, label: snapshotDayLabel(item.day) }));
  if (shownSnapshot?.id && !options.some((option) => option.value === shownSnapshot.id)) {
    options.unshift({ value: shownSnapshot.id, label: snapshotDayLabel(shownSnapshot.day) });
  }
  if (selectedId && !options.some((option) => option.value === selectedId)) {
    options.unshift({ value: selectedId, label: failed ? 'Saved snapshot unavailable' : 'Checking saved date…' });
  }
  return [{ value: '', label: 'Latest published' }, ...options];
}

/** The text of a failure from the core (a text) or from the page's own paging (an Error). */
export function chartErrorText(failure) {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}
