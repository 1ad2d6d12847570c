// A change confirmed in a dialog: the content, an optional consent box, the change's feedback
// and its two buttons. It cannot be closed while the change runs or while a request is kept.
import { useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { useConfirmedChange } from './useConfirmedChange.jsx';

export function ConfirmChangeDialog({
  title, action, payload, children, confirmLabel = 'Confirm change', requireConsent = false, onClose, className = '',
  ...hookInputs
}) {
  const change = useConfirmedChange(hookInputs);
  const [consented, setConsented] = useState(false);
  const consentText = typeof requireConsent === 'string' ? requireConsent : '';
  const held = change.busy || Boolean(change.uncertain);

  const submit = (event) => {
    event.preventDefault();
    change.run(action, typeof payload === 'function' ? payload() : payload);
  };

  return (
    <CommunityDialog title={title} onClose={onClose} canClose={!held} suspended={change.suspended}
      className={`creator-dialog ${className}`.trim()}>
      <form onSubmit={submit}>
        <div className="creator-dialog-scroll">
          <fieldset className="creator-dialog-fields" disabled={change.locked} hidden={!change.available}>
            {children}
            {consentText ? (
              <label className="creator-check">
                <input type="checkbox" required checked={consented} onChange={(event) => setConsented(event.target.checked)} />
                <span>{consentText}</span>
              </label>
            ) : null}
          </fieldset>
          {change.feedback}
        </div>
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={held} onClick={onClose}>Cancel</button>
          <button type="submit" className="people-button" disabled={change.locked || (Boolean(consentText) && !consented)}>
            {change.busy ? 'Saving…' : confirmLabel}
          </button>
        </div>
      </form>
    </CommunityDialog>
  );
}
