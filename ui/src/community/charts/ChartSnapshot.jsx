// A shown, available chart: its heading, what it counts, the offline note, the ranked page with
// its pagination (or the empty message) and the footer.
import { forwardRef } from 'react';
import { ChartRow } from './ChartRow.jsx';
import { formatChartDate } from './chartFormat.js';

function SnapshotHeading({ view, loading, onCheckLatest }, ref) {
  const { snapshot, comparison } = view;
  const window = view.snapshot.window || {};
  const span = window.from ? `From ${formatChartDate(window.from, true)} until this UTC close.` : 'All history recorded before this UTC close.';
  const compared = comparison?.day ? ` Compared with ${comparison.day}.` : ' This is the first snapshot in this comparison series.';
  return (
    <div className="chart-snapshot-heading" tabIndex={-1} ref={ref}>
      <h2>{formatChartDate(snapshot.window?.to, true)}</h2>
      <p>{span}{compared}</p>
      <button type="button" className="charts-text-button" disabled={loading} onClick={onCheckLatest}>Check latest chart</button>
    </div>
  );
}
const ChartSnapshotHeading = forwardRef(SnapshotHeading);

function ChartBasis({ view }) {
  const { snapshot, kind } = view;
  const coverage = snapshot.coverage || {};
  const gaps = ['missingRepositories', 'staleRepositories', 'erroredRepositories'].some((key) => Number(coverage[key]) !== 0 && coverage[key] !== undefined);
  return (
    <details className="charts-basis">
      <summary>What this chart counts <span>{kind === 'interest' ? 'Recorded website browser-days' : 'Observed upstream publication dates'}</span></summary>
      {typeof snapshot.scope === 'string' ? <p>{snapshot.scope}</p> : null}
      {kind === 'interest' ? (
        <p>The platform filter selects eligible projects. These records do not identify a visitor’s platform.</p>
      ) : gaps ? (
        <p>
          {`Source coverage: ${coverage.observedRepositories} of ${coverage.trackedRepositories} tracked repositories observed. `}
          {`${coverage.staleRepositories} checks are over 48 hours old; ${coverage.erroredRepositories} retained an earlier successful observation after an error.`}
        </p>
      ) : null}
    </details>
  );
}

function ChartEmpty({ view, selection, onBrowse }) {
  const filtered = Boolean(selection.query) || selection.genre !== 'All' || selection.category !== 'All';
  const interest = view.kind === 'interest';
  const title = filtered ? 'No projects match these filters.'
    : interest ? 'No recorded release interest in this period.' : 'No observed upstream releases in this period.';
  const explore = (event) => {
    event.preventDefault();
    onBrowse();
  };
  return (
    <div className="charts-empty">
      <h3>{title}</h3>
      <p>
        {interest ? 'Rankings appear when actual website release interest is recorded.'
          : 'Try another period or include previews. Upstream observations do not change verified catalogue availability.'}
      </p>
      <a href={`/games?platform=${encodeURIComponent(selection.platform)}`} onClick={explore}>Explore the catalogue →</a>
    </div>
  );
}

function ChartPagination({ view, loading, onPage }) {
  const { page, items, total } = view;
  return (
    <nav className="chart-pagination" aria-label="Chart pages">
      <button type="button" className="charts-button secondary" disabled={loading || page.offset === 0}
        onClick={() => onPage(page.previousCursor || '')}>← Previous page</button>
      <span>{`${page.from || 1}–${page.to || items.length} of ${total} projects`}</span>
      <button type="button" className="charts-button secondary" disabled={loading || !view.nextCursor}
        onClick={() => onPage(view.nextCursor)}>Next page →</button>
    </nav>
  );
}

export const ChartSnapshot = forwardRef(function ChartSnapshot(
  { view, selection, loading, onCheckLatest, onPage, onBrowse, rowProps }, headingRef,
) {
  const live = view.transport?.mode === 'online' || !view.transport;
  return (
    <>
      <ChartSnapshotHeading view={view} loading={loading} onCheckLatest={onCheckLatest} ref={headingRef} />
      <ChartBasis view={view} />
      {live ? null : (
        <p className="charts-cache-note">
          {`Saved offline snapshot · captured ${formatChartDate(view.snapshot.publishedAt, true)}. This is not a live chart.`}
        </p>
      )}
      {view.items.length ? (
        <>
          <div className="chart-column-head" aria-hidden="true">
            <span>Rank</span><span>Project</span><span>{view.kind === 'interest' ? 'Browser-days' : 'Upstream release'}</span><span>Movement</span>
          </div>
          <ol className="chart-ranks" aria-label="Ranked projects" start={view.page.offset + 1}>
            {view.items.map((item) => <ChartRow key={item.project.id} item={item} kind={view.kind} {...rowProps} />)}
          </ol>
          <ChartPagination view={view} loading={loading} onPage={onPage} />
        </>
      ) : (
        <ChartEmpty view={view} selection={selection} onBrowse={onBrowse} />
      )}
      <footer className="charts-footer">
        <span>{`Captured ${formatChartDate(view.snapshot.publishedAt, true)} · dated public snapshot`}</span>
        <a href="/desktop-privacy" target="_blank" rel="noopener noreferrer">Privacy ↗</a>
      </footer>
    </>
  );
});
