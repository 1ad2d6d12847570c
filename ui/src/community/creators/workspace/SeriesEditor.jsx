// The storefront's named project lists: up to eight, each with a title, a description and its
// own ordered projects, moved and removed with buttons.
import { useId } from 'react';
import { MAX_LIST_PROJECTS, MAX_PROJECT_LISTS } from '../../rules/documentRules.js';
import { OrderedProjectPicker } from '../../workspace/OrderedProjectPicker.jsx';
import { moveItem } from '../../workspace/workspaceRules.js';
import { GlyphStandIn } from '../../../components/GlyphStandIn.jsx';

function SeriesBlock({ list, position, count, projects, disabled, onChange, onMove, onRemove }) {
  const titleId = useId();
  const descriptionId = useId();
  return (
    <section className="creator-series-editor" aria-label={`Collection ${position}`}>
      <div className="creator-series-head">
        <h4>Collection {position}</h4>
        <button type="button" className="people-icon" aria-label={`Move collection ${position} up`} disabled={disabled || position === 1}
          onClick={() => onMove(-1)}>↑</button>
        <button type="button" className="people-icon" aria-label={`Move collection ${position} down`}
          disabled={disabled || position === count} onClick={() => onMove(1)}>↓</button>
        <button type="button" className="people-button secondary" disabled={disabled} onClick={onRemove}>Remove collection</button>
      </div>
      <label htmlFor={titleId}>Collection title</label>
      <input id={titleId} required minLength={2} maxLength={60} value={list.title} disabled={disabled}
        onChange={(event) => onChange({ ...list, title: event.target.value })} />
      <label htmlFor={descriptionId}>Collection description</label>
      <textarea id={descriptionId} maxLength={240} rows={2} value={list.description} disabled={disabled}
        onChange={(event) => onChange({ ...list, description: event.target.value })} />
      <OrderedProjectPicker label={`Collection ${position} projects`} selected={list.projects} projects={projects}
        disabled={disabled} limit={MAX_LIST_PROJECTS} onChange={(ids) => onChange({ ...list, projects: ids })} />
    </section>
  );
}

export function SeriesEditor({ series, projects, disabled, onChange }) {
  const replace = (index, list) => onChange(series.map((other, at) => (at === index ? list : other)));
  const add = () => onChange([...series, { id: crypto.randomUUID(), title: '', description: '', projects: [] }]);
  return (
    <div className="creator-series">
      <h3>Project collections</h3>
      <p className="creator-muted">Named lists keep a series or shared theme together. Each list can hold 24 projects.</p>
      {series.map((list, index) => (
        <SeriesBlock key={list.id || index} list={list} position={index + 1} count={series.length} projects={projects}
          disabled={disabled} onChange={(next) => replace(index, next)} onMove={(step) => onChange(moveItem(series, index, step))}
          onRemove={() => onChange(series.filter((_, at) => at !== index))} />
      ))}
      <button type="button" className="people-button secondary" disabled={disabled || series.length >= MAX_PROJECT_LISTS}
        onClick={add}><GlyphStandIn>＋</GlyphStandIn> Add collection</button>
    </div>
  );
}
