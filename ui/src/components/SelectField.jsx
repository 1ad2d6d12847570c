/** A labelled select of [value, label] pairs that hands the chosen value to `onChange`. */
export function SelectField({ label, value, onChange, options, ...rest }) {
  return (
    <label>
      {label}
      <select value={value} onChange={(event) => onChange(event.target.value)} {...rest}>
        {options.map(([optionValue, optionLabel]) => (
          <option key={optionValue} value={optionValue}>{optionLabel}</option>
        ))}
      </select>
    </label>
  );
}
