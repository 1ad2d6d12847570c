// What the Messages screen shows instead of the inbox until there is one to show: the check of
// the connection, a failed opening, the sign-in and the missing profile. None when the inbox can open.
export function MessageEntryPanel({ snapshot, loading, error, connectionLabel, profileSetupLabel, onConnect, onProfileSetup, onRefresh }) {
  const connected = Boolean(snapshot.connected);
  if (loading && !connected) {
    return (
      <div className="message-empty" role="status" aria-busy="true">
        <h2>A place for the conversation.</h2>
        <p>Opening your private inbox and checking your Messages permissions…</p>
        <button type="button" className="people-button" disabled>Checking connection…</button>
      </div>
    );
  }
  if (error && !connected) {
    return (
      <div className="message-empty">
        <h2>Your inbox could not open.</h2>
        <p>Your private drafts remain in this window. Use Refresh inbox above to try the connection again.</p>
      </div>
    );
  }
  if (!connected) {
    return (
      <div className="message-empty">
        <h2>A place for the conversation.</h2>
        <p>{snapshot.needsCommunityGrant
          ? 'Reconnect with explicit private Messages permission. Older community grants cannot read your inbox.'
          : 'Sign in to exchange private messages. Your inbox is never public.'}</p>
        <button type="button" className="people-button" onClick={onConnect}>{connectionLabel}</button>
      </div>
    );
  }
  if (!snapshot.profile) {
    return (
      <div className="message-empty">
        <h2>Give your messages a name.</h2>
        <p>Create a community profile. It can stay private; sending deliberately shares only your contact name and handle.</p>
        <div className="message-empty-actions">
          <button type="button" className="people-button" onClick={onProfileSetup}>{profileSetupLabel}</button>
          <button type="button" className="people-button secondary" onClick={onRefresh}>Refresh profile status</button>
        </div>
      </div>
    );
  }
  return null;
}
