// The charts screen's body: heading and share, the chart choices, the messages, and the shown
// chart. The selection belongs to the shell; this view keeps only the search field's text.
import { useEffect, useRef, useState } from 'react';
import { WEB_SERVICE_ORIGIN } from '../../data/config.js';
import { ChartControls, ChartTabs } from './ChartControls.jsx';
import { ChartSnapshot } from './ChartSnapshot.jsx';
import { chartShareQuery } from './chartSelection.js';
import { chartErrorText, snapshotOptions } from './chartFormat.js';
import { useChartLoad } from './useChartLoad.js';

const COPIED = 'Chart link copied. It keeps this snapshot, filters and page.';
const NO_FEEDBACK = { text: '', error: false };
const keep = (project) => project;

function ChartOpening() {
  return (
    <div className="charts-loading" role="status">
      <p className="charts-eyebrow">THE NEXT PERSPECTIVE</p>
      <h2>Opening this chart…</h2>
      <p>Keeping its date, period and filters together.</p>
    </div>
  );
}

function ChartAhead({ loading, onBrowse, onCheck }) {
  return (
    <div className="charts-empty">
      <p className="charts-eyebrow">GOOD DATA TAKES ITS OWN PACE.</p>
      <h2>The first chart is still ahead.</h2>
      <p>No dated chart has been published yet. The catalogue is ready to explore.</p>
      <p className="charts-actions">
        <a href="/games" onClick={(event) => { event.preventDefault(); onBrowse(); }}>Explore projects →</a>
        <button type="button" className="charts-button" disabled={loading} onClick={onCheck}>Check for a chart</button>
      </p>
    </div>
  );
}

export function ChartView({
  selection, onSelectionChange, request, refreshKey, enabled = true, transformProject = keep, onOpenGame, onOpenForum,
  onBrowse, LinkComponent = 'a',
}) {
  const [searchText, setSearchText] = useState(selection.query);
  const [feedback, setFeedback] = useState(NO_FEEDBACK);
  const [shareAddress, setShareAddress] = useState('');
  const focusHeading = useRef(false);
  const headingRef = useRef(null);
  const chart = useChartLoad({
    selection, onSelectionChange, request, refreshKey, enabled, onLoadStart: () => setFeedback(NO_FEEDBACK),
  });
  const { current, loading, error } = chart;

  useEffect(() => setSearchText(selection.query), [selection.query]);
  useEffect(() => {
    if (current && focusHeading.current) {
      focusHeading.current = false;
      headingRef.current?.focus();
    }
  }, [current]);

  const change = (patch) => {
    setFeedback(NO_FEEDBACK);
    setShareAddress('');
    onSelectionChange({ ...selection, ...patch, after: '' });
  };
  const changeKind = (kind) => change({ kind, snapshot: '', ...(kind === 'interest' ? { includePrereleases: false } : {}) });
  const goToPage = (cursor) => {
    focusHeading.current = true;
    onSelectionChange({ ...selection, after: cursor || '' });
  };
  const chooseLatest = () => onSelectionChange({ ...selection, snapshot: '', after: '' });
  const checkLatest = () => (selection.snapshot ? chooseLatest() : chart.retry());
  const share = async () => {
    const address = `${WEB_SERVICE_ORIGIN}/charts?${chartShareQuery({ ...selection, snapshot: current.snapshot.id })}`;
    try {
      await navigator.clipboard.writeText(address);
      setShareAddress('');
      setFeedback({ text: COPIED, error: false });
    } catch {
      setShareAddress(address);
      setFeedback({ text: 'Copy this public chart URL.', error: false });
    }
  };
  const openProject = async (id) => {
    try {
      await onOpenGame(id);
    } catch (failure) {
      setFeedback({ text: chartErrorText(failure), error: true });
    }
  };

  const available = Boolean(current?.available);
  const choices = snapshotOptions(chart.history, chart.shown?.available ? chart.shown.snapshot : null, selection.snapshot, Boolean(error));
  return (
    <section className="community-charts" aria-busy={loading}>
      <header className="charts-heading">
        <div>
          <p className="charts-eyebrow">A PULSE, WITH CONTEXT.</p>
          <h1>The community’s rotation.</h1>
          <p>Dated charts of release interest and upstream updates.</p>
        </div>
        <button type="button" className="charts-button" disabled={!available || loading} onClick={share}>Share this view ↗</button>
      </header>
      <ChartTabs kind={selection.kind} onKind={changeKind} />
      <ChartControls selection={selection} snapshotChoices={choices} genreChoices={current?.choices?.genres || []}
        onChange={change} searchText={searchText} onSearchText={setSearchText} onSearch={(query) => change({ query })} />
      {feedback.text ? <p role="status" className={`charts-feedback${feedback.error ? ' error' : ''}`}>{feedback.text}</p> : null}
      {shareAddress ? (
        <label className="charts-share">
          Public chart URL
          <input type="text" readOnly value={shareAddress} onFocus={(event) => event.currentTarget.select()} />
        </label>
      ) : null}
      {error ? (
        <div className="charts-feedback error" role="alert">
          <p>{error}</p>
          <p className="charts-actions">
            <button type="button" className="charts-button secondary" onClick={chart.retry}>Try again</button>
            {chart.kept && !current ? (
              <button type="button" className="charts-button secondary" onClick={() => onSelectionChange(chart.kept)}>Return to the kept chart</button>
            ) : null}
            {selection.after || selection.snapshot ? (
              <button type="button" className="charts-button secondary" onClick={chooseLatest}>Choose latest published</button>
            ) : null}
          </p>
        </div>
      ) : null}
      {current?.cacheWarning ? <p role="status" className="charts-cache-note">{`${current.cacheWarning} This online chart remains available.`}</p> : null}
      {current && chart.historyNotice ? <p role="status" className="charts-feedback">{chart.historyNotice}</p> : null}
      {!enabled || (loading && !current) ? <ChartOpening /> : null}
      {current && available ? (
        <ChartSnapshot ref={headingRef} view={current} selection={selection} loading={loading} onCheckLatest={checkLatest}
          onPage={goToPage} onBrowse={onBrowse}
          rowProps={{ transformProject, LinkComponent, onOpenProject: openProject, onOpenForum }} />
      ) : null}
      {current && !available ? <ChartAhead loading={loading} onBrowse={onBrowse} onCheck={chart.retry} /> : null}
    </section>
  );
}
