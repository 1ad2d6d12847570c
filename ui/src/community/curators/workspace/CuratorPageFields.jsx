// The curator page draft: name, address, tagline, focus, language and accent, and, once the guide
// is enabled, its featured picks and named lists, ordered with buttons only.
import { useId } from 'react';
import { AVATAR_COLOURS } from '../../kit/avatars.js';
import { listOf, newRequestKey } from '../../kit/lists.js';
import { MAX_LIST_PROJECTS, MAX_PROJECT_LISTS } from '../../rules/documentRules.js';
import { OrderedProjectPicker } from '../../workspace/OrderedProjectPicker.jsx';
import { moveItem } from '../../workspace/workspaceRules.js';
import { CuratorLanguageField } from './CuratorLanguageField.jsx';
import { GlyphStandIn } from '../../../components/GlyphStandIn.jsx';

export const MAX_FEATURED_PICKS = 8;
const PICKER_HELP = 'Set the order with the move buttons. Public lists show only approved recommendations.';
const SLUG_PATTERN = '[a-z][a-z0-9\\-]{1,38}[a-z0-9]';
const capitalised = (word) => word.charAt(0).toUpperCase() + word.slice(1);

function Field({ label, children, help }) {
  const id = useId();
  const helpId = useId();
  return (
    <div className="curator-field">
      <label htmlFor={id}>{label}</label>
      {children(id, help ? helpId : undefined)}
      {help ? <p id={helpId} className="curator-editor-help">{help}</p> : null}
    </div>
  );
}

export function CuratorPageFields({ document, onChange, projects, disabled, showLists }) {
  const set = (field) => (value) => onChange({ ...document, [field]: value });
  const series = listOf(document.series);
  const setList = (index, changes) => onChange({ ...document, series: series.map((list, at) => (at === index ? { ...list, ...changes } : list)) });
  return (
    <div className="curator-page-fields">
      <div className="curator-form-grid">
        <Field label="Guide name">
          {(id) => <input id={id} required minLength={2} maxLength={80} disabled={disabled} value={document.title}
            onChange={(event) => set('title')(event.target.value)} />}
        </Field>
        <Field label="Curator address"
          help="Use 3–40 lowercase letters, numbers or hyphens, starting with a letter. Changes become public after approval; old approved links keep working.">
          {(id, helpId) => (
            <span className="creator-input-prefix">
              <span aria-hidden="true">/curators/</span>
              <input id={id} required minLength={3} maxLength={40} pattern={SLUG_PATTERN} aria-describedby={helpId} disabled={disabled}
                value={document.slug} onChange={(event) => set('slug')(event.target.value.toLowerCase())} />
            </span>
          )}
        </Field>
        <div className="wide">
          <Field label="Tagline">
            {(id) => <input id={id} maxLength={160} disabled={disabled} value={document.tagline}
              onChange={(event) => set('tagline')(event.target.value)} />}
          </Field>
        </div>
        <div className="wide">
          <Field label="Your focus">
            {(id) => <textarea id={id} maxLength={6000} rows={5} disabled={disabled} value={document.about}
              placeholder="What makes a project worth recommending to your readers?" onChange={(event) => set('about')(event.target.value)} />}
          </Field>
        </div>
        <CuratorLanguageField value={document.language} onChange={set('language')} disabled={disabled} />
        <Field label="Accent">
          {(id) => (
            <select id={id} disabled={disabled} value={document.color} onChange={(event) => set('color')(event.target.value)}>
              {AVATAR_COLOURS.map((colour) => <option key={colour} value={colour}>{capitalised(colour)}</option>)}
            </select>
          )}
        </Field>
      </div>
      {showLists ? (
        <>
          <OrderedProjectPicker label="Featured recommendations" selected={document.featured} projects={projects} disabled={disabled}
            limit={MAX_FEATURED_PICKS} help={PICKER_HELP} onChange={set('featured')} />
          <div className="curator-list-intro">
            <h3>Make a route through your picks.</h3>
            <p className="curator-editor-help">Give each list a name and arrange its approved recommendations.</p>
          </div>
          {series.map((list, index) => {
            const name = list.title || `${index + 1}`;
            return (
              <fieldset key={list.id} className="curator-list-editor creator-list-draft" disabled={disabled}>
                <legend>List {index + 1}</legend>
                <Field label="List name">
                  {(id) => <input id={id} required minLength={2} maxLength={60} value={list.title}
                    onChange={(event) => setList(index, { title: event.target.value })} />}
                </Field>
                <Field label="List description">
                  {(id) => <textarea id={id} maxLength={240} rows={2} value={list.description}
                    onChange={(event) => setList(index, { description: event.target.value })} />}
                </Field>
                <OrderedProjectPicker label={`Projects in ${list.title || 'this list'}`} selected={list.projects} projects={projects}
                  disabled={disabled} limit={MAX_LIST_PROJECTS} help={PICKER_HELP} onChange={(ids) => setList(index, { projects: ids })} />
                <div className="creator-editor-actions">
                  <button type="button" className="people-button secondary" aria-label={`Move list ${name} up`} disabled={index === 0}
                    onClick={() => onChange({ ...document, series: moveItem(series, index, -1) })}>Move list up</button>
                  <button type="button" className="people-button secondary" aria-label={`Move list ${name} down`}
                    disabled={index === series.length - 1} onClick={() => onChange({ ...document, series: moveItem(series, index, 1) })}>
                    Move list down
                  </button>
                  <button type="button" className="people-button secondary"
                    onClick={() => onChange({ ...document, series: series.filter((_, at) => at !== index) })}>Remove list</button>
                </div>
              </fieldset>
            );
          })}
          <button type="button" className="people-button secondary" disabled={disabled || series.length >= MAX_PROJECT_LISTS}
            onClick={() => onChange({ ...document, series: [...series, { id: newRequestKey(), title: '', description: '', projects: [] }] })}>
            <GlyphStandIn>＋</GlyphStandIn> Add named list
          </button>
        </>
      ) : null}
    </div>
  );
}
