// The curators screen's status lines: a failure with its retry, a notice, the account check in
// progress, and a kept workspace draft of another account.
export function CuratorsNotices({ error, notice, checking, connected, workspaceOtherAccount, onRetry }) {
  return (
    <>
      {error ? (
        <div className="people-feedback error" role="alert">
          <p>{error}</p>
          <button type="button" className="people-button secondary" onClick={onRetry}>Try again</button>
        </div>
      ) : null}
      {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
      {checking && connected ? (
        <p className="creator-muted" role="status">Checking this account before showing private curator content. Kept drafts stay in this window.</p>
      ) : null}
      {workspaceOtherAccount ? (
        <p className="creator-muted">This kept workspace draft belongs to the original account. Reconnect that account, or choose another view and explicitly discard it.</p>
      ) : null}
    </>
  );
}
