// An ordered list of catalogue projects edited with buttons only: move up, move down, remove,
// and a choice to append. After a move the focus stays with the project that moved, so a
// keyboard user can keep pressing.
import { useEffect, useId, useRef, useState } from 'react';
import { moveItem } from './workspaceRules.js';

const DEFAULT_HELP = 'Use the move buttons to set the order. Publication requires reviewed project control.';

export function OrderedProjectPicker({ label, selected, projects, disabled = false, limit, onChange, help = DEFAULT_HELP }) {
  const [choice, setChoice] = useState('');
  const [focusAfter, setFocusAfter] = useState(null);
  const buttons = useRef(new Map());
  const selectId = useId();
  const chosen = Array.isArray(selected) ? selected : [];
  const titleOf = (id) => String(projects.find((project) => project.id === id)?.title || id);
  const available = projects.filter((project) => !chosen.includes(project.id));

  useEffect(() => {
    if (!focusAfter) return;
    const row = buttons.current.get(focusAfter.id);
    const target = [row?.[focusAfter.step], row?.[-focusAfter.step]].find((button) => button && !button.disabled);
    target?.focus();
    setFocusAfter(null);
  }, [focusAfter, chosen]);

  const move = (index, step) => {
    onChange(moveItem(chosen, index, step));
    setFocusAfter({ id: chosen[index], step });
  };
  const add = () => {
    if (!choice || chosen.length >= limit) return;
    onChange([...chosen, choice]);
    setChoice('');
  };
  const keep = (id, step) => (node) => {
    const row = buttons.current.get(id) || {};
    row[step] = node;
    buttons.current.set(id, row);
  };

  return (
    <fieldset className="creator-order" disabled={disabled}>
      <legend>{label}</legend>
      <p className="creator-muted">{help}</p>
      {chosen.length ? (
        <ol>
          {chosen.map((id, index) => {
            const title = titleOf(id);
            return (
              <li key={id}>
                <span>{title}</span>
                <button type="button" className="people-icon" ref={keep(id, -1)} aria-label={`Move ${title} up`}
                  disabled={disabled || index === 0} onClick={() => move(index, -1)}>↑</button>
                <button type="button" className="people-icon" ref={keep(id, 1)} aria-label={`Move ${title} down`}
                  disabled={disabled || index === chosen.length - 1} onClick={() => move(index, 1)}>↓</button>
                <button type="button" className="people-icon" aria-label={`Remove ${title}`} disabled={disabled}
                  onClick={() => onChange(chosen.filter((other) => other !== id))}>×</button>
              </li>
            );
          })}
        </ol>
      ) : <p className="creator-muted">No projects selected.</p>}
      <div className="creator-inline">
        <label htmlFor={selectId}>Add to {label.toLowerCase()}</label>
        <select id={selectId} value={choice} disabled={disabled} onChange={(event) => setChoice(event.target.value)}>
          <option value="">Choose a project…</option>
          {available.map((project) => <option key={project.id} value={project.id}>{String(project.title || project.id)}</option>)}
        </select>
        <button type="button" className="people-button secondary" disabled={disabled || !choice || chosen.length >= limit}
          onClick={add}>Add project</button>
      </div>
    </fieldset>
  );
}
