// The messages page's heading, its actions and who the page is connected as.
export function MessagesHeading({ snapshot, loading, pending, accountSlot, connectionLabel, profileSetupLabel, onConnect, onNewMessage,
  onProfileSetup, onOpenQueue }) {
  const connected = Boolean(snapshot.connected);
  const profile = snapshot.profile || null;
  const identity = `${String(profile?.displayName ?? '')} · @${String(profile?.handle ?? '')}`;
  return (
    <>
      <header className="people-heading messages-heading">
        <div>
          <p className="people-kicker">Private conversations. Shared possibilities.</p>
          <h1 tabIndex={-1}>Talk shop. Stay in touch.</h1>
          <p className="people-lead">Keep in touch with players and modders, with room for the details.</p>
        </div>
        <div className="messages-heading-actions">
          {accountSlot}
          <button type="button" className="people-button secondary" disabled={pending} onClick={onConnect}>{connectionLabel}</button>
          <button type="button" className="people-button" disabled={pending || loading} onClick={onNewMessage}>New message</button>
        </div>
      </header>
      {connected && profile ? (
        <div className="message-identity">
          <p title={identity}>Connected as <strong>{String(profile.displayName ?? '')}</strong> · @{String(profile.handle ?? '')}</p>
          <button type="button" className="people-button secondary" onClick={onProfileSetup}>{profileSetupLabel}</button>
          {snapshot.isModerator ? (
            <button type="button" className="people-button secondary" disabled={pending} onClick={onOpenQueue}>Review message reports</button>
          ) : null}
          {profile.status === 'hidden' ? (
            <p className="message-moderated">
              Your profile is under moderation. You can read history, manage blocks and report messages. New messages are unavailable.
            </p>
          ) : null}
        </div>
      ) : null}
    </>
  );
}
