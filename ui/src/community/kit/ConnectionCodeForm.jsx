// The one-time code form of every connection dialog. The input's own rules refuse a code that is
// not 64 lower-case hexadecimal characters, so such a code never reaches the core.
import { useId } from 'react';

export const CODE_LENGTH = 64;

export function ConnectionCodeForm({ code, onCode, onSubmit, onCancel, running, disabled }) {
  const id = useId();
  const submit = (event) => {
    event.preventDefault();
    if (!event.currentTarget.checkValidity() || running || disabled) return;
    onSubmit(code.trim());
  };
  return (
    <form className="people-connect-form" onSubmit={submit}>
      <label htmlFor={id}>One-time connection code</label>
      <input id={id} type="password" required minLength={CODE_LENGTH} maxLength={CODE_LENGTH} pattern="[a-f0-9]{64}"
        autoComplete="off" spellCheck={false} disabled={running} value={code}
        onChange={(event) => onCode(event.target.value)} />
      <div className="people-dialog-actions">
        <button type="button" className="people-button secondary" disabled={running} onClick={onCancel}>
          Cancel connection
        </button>
        <button type="submit" className="people-button" disabled={running || disabled}>
          {running ? 'Connecting…' : 'Connect securely'}
        </button>
      </div>
    </form>
  );
}
