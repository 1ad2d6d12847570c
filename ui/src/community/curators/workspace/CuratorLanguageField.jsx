// A language for a guide or a recommendation: one of the listed languages, or any other tag typed
// in. The value a draft already holds stays offered even when it is not in the list.
import { useId, useState } from 'react';
import { CURATOR_LANGUAGES } from '../../rules/documentRules.js';
import { MAX_LANGUAGE_TAG_CHARS } from '../../rules/fieldRules.js';

const OTHER = '\u0000other';
const listed = (value) => CURATOR_LANGUAGES.some((language) => language.tag === value);

export function CuratorLanguageField({ value, onChange, disabled = false, label = 'Language' }) {
  const selectId = useId();
  const tagId = useId();
  const [typing, setTyping] = useState(false);
  const current = String(value ?? '');
  const choice = typing ? OTHER : current;
  return (
    <div className="curator-language-field">
      <label htmlFor={selectId}>{label}</label>
      <select id={selectId} required disabled={disabled} value={choice} onChange={(event) => {
        const next = event.target.value;
        setTyping(next === OTHER);
        onChange(next === OTHER ? '' : next);
      }}>
        {current && !listed(current) && !typing ? <option value={current}>{current}</option> : null}
        {!current && !typing ? <option value="" disabled>Choose a language…</option> : null}
        {CURATOR_LANGUAGES.map(({ tag, label: name }) => <option key={tag} value={tag}>{name}</option>)}
        <option value={OTHER}>Another language / regional tag…</option>
      </select>
      {typing ? (
        <>
          <label htmlFor={tagId}>{`${label} tag`}</label>
          <input id={tagId} required maxLength={MAX_LANGUAGE_TAG_CHARS} placeholder="For example en-GB or zh-Hans" disabled={disabled}
            value={current} onChange={(event) => onChange(event.target.value)} />
        </>
      ) : null}
    </div>
  );
}
