// A change whose answer was lost: check whether the service saved it, or send the very same
// request again (same payload, same requestKey) so the service can tell it is a repeat.
export function UncertainPanel({ error, uncertain, connectedKey, pending, onCheck, onRetry, onDismiss }) {
  const sameAccount = uncertain.accountKey === connectedKey;
  return (
    <div className="friend-uncertain">
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      <p role="status">The response could not be confirmed. Check the saved action or retry the same request.</p>
      <div className="friend-uncertain-actions">
        {sameAccount ? (
          <>
            <button type="button" className="people-button secondary" disabled={pending} onClick={onCheck}>Check saved action</button>
            <button type="button" className="people-button" disabled={pending} onClick={onRetry}>Retry same action</button>
          </>
        ) : <p>Reconnect the original account to check this action.</p>}
        <button type="button" className="people-button secondary" disabled={pending} onClick={onDismiss}>Dismiss and refresh</button>
      </div>
    </div>
  );
}
