// The chart's choices: type tabs, period, snapshot and platform, and the refine disclosure with
// category, genre, previews and the project search. Every choice goes through `onChange`.
import { useState } from 'react';
import { SelectField } from '../../components/SelectField.jsx';
import {
  CHART_CATEGORIES, CHART_PERIODS, CHART_PERIOD_LABELS, CHART_PLATFORMS, MAX_CHART_QUERY_CHARS,
} from './chartSelection.js';

const KIND_TABS = [['interest', 'Release interest'], ['releases', 'Upstream releases']];

function isRefined(selection) {
  return Boolean(selection.query) || selection.category !== 'All' || selection.genre !== 'All' || selection.includePrereleases;
}

export function ChartTabs({ kind, onKind }) {
  return (
    <div className="charts-tabs" role="group" aria-label="Chart type">
      {KIND_TABS.map(([value, label]) => (
        <button key={value} type="button" aria-pressed={kind === value} className={kind === value ? 'active' : ''}
          onClick={() => kind !== value && onKind(value)}>
          {label}
        </button>
      ))}
    </div>
  );
}

export function ChartControls({ selection, snapshotChoices, genreChoices, onChange, searchText, onSearchText, onSearch }) {
  const [refineOpen, setRefineOpen] = useState(() => isRefined(selection));
  const genres = [['All', 'All genres']];
  if (selection.genre !== 'All' && !genreChoices.includes(selection.genre)) genres.push([selection.genre, selection.genre]);
  for (const genre of genreChoices) genres.push([genre, genre]);
  const submit = (event) => {
    event.preventDefault();
    onSearch(searchText.trim().slice(0, MAX_CHART_QUERY_CHARS));
  };
  return (
    <>
      <div className="charts-controls">
        <SelectField label="Period" value={selection.period} onChange={(period) => onChange({ period, snapshot: '' })}
          options={CHART_PERIODS.map((period) => [period, CHART_PERIOD_LABELS[period]])} />
        <SelectField label="Chart snapshot" value={selection.snapshot} onChange={(snapshot) => onChange({ snapshot })}
          options={snapshotChoices.map((option) => [option.value, option.label])} />
        <SelectField label="Projects available on" value={selection.platform} onChange={(platform) => onChange({ platform })}
          options={CHART_PLATFORMS.map((platform) => [platform, platform])} />
      </div>
      <details className="charts-refine" open={refineOpen} onToggle={(event) => setRefineOpen(event.currentTarget.open)}>
        <summary>Filter this chart <span>Category, genre and project search</span></summary>
        <div className="charts-controls">
          <SelectField label="Category" value={selection.category} onChange={(category) => onChange({ category, genre: 'All' })}
            options={CHART_CATEGORIES.map((category) => [category, category === 'All' ? 'All categories' : category])} />
          <SelectField label="Genre" value={selection.genre} onChange={(genre) => onChange({ genre })} options={genres} />
          {selection.kind === 'releases' ? (
            <label className="charts-check">
              <input type="checkbox" checked={selection.includePrereleases}
                onChange={(event) => onChange({ includePrereleases: event.target.checked })} />
              Include preview releases
            </label>
          ) : null}
        </div>
        <form className="charts-search" role="search" onSubmit={submit}>
          <label>
            Find a project
            <input type="search" value={searchText} maxLength={MAX_CHART_QUERY_CHARS} placeholder="Title, subtitle or author…"
              onChange={(event) => onSearchText(event.target.value)} />
          </label>
          <button type="submit" className="charts-button secondary">Search this chart</button>
          {searchText || selection.query ? (
            <button type="button" className="charts-text-button" onClick={() => { onSearchText(''); onSearch(''); }}>Clear search</button>
          ) : null}
        </form>
      </details>
    </>
  );
}
