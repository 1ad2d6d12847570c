import { CONNECT_CODE_PATTERN } from './collectionLogic.js';

/**
 * The one-time code form. The code is a secret: masked, never offered for autocomplete or spell
 * checking, kept only in the page's memory. Surrounding spaces from a paste are allowed and
 * trimmed before sending.
 */
export function ConnectForm({ code, onCode, connecting, offline, native, onSubmit, onCancel, onOpenPortal }) {
  const submit = (event) => {
    event.preventDefault();
    if (event.currentTarget.reportValidity()) onSubmit();
  };
  return (
    <form className="collect-connect" aria-label="Connect your collection account" onSubmit={submit}>
      <p>
        Open your signed-in collection page, select “Connect Dorvo”, then paste its one-time code here. The code expires in
        ten minutes. Your connection lasts up to eight hours and clears when the app closes. Detected achievement IDs sync
        while connected. Cards and trading use the cloud; game files stay on this computer.
      </p>
      <button type="button" className="collect-button secondary" disabled={!native} onClick={onOpenPortal}>
        Open collection account
      </button>
      <label className="collect-field">
        <span>One-time connection code</span>
        <input type="password" name="connect-code" required autoComplete="off" autoCapitalize="off" autoCorrect="off"
          spellCheck={false} pattern={`\\s*${CONNECT_CODE_PATTERN}\\s*`} value={code} onChange={(event) => onCode(event.target.value)} />
      </label>
      <div className="collect-actions">
        <button type="submit" className="collect-button" disabled={connecting || offline}>Connect securely</button>
        <button type="button" className="collect-button secondary" onClick={onCancel}>Cancel</button>
      </div>
    </form>
  );
}
