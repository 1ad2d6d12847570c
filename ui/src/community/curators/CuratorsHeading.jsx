// The curators screen's heading and its tabs (Review for moderators), with the feed's unread count.
const TABS = [['directory', 'Discover'], ['following', 'Following'], ['feed', 'Your recommendations'], ['workspaces', 'Workspaces']];

export function CuratorsHeading({ detail, tab, snapshot, pending, connect, navigate }) {
  let title = 'Find your next port.';
  if (detail?.kind === 'workspace') title = 'Curator workspace';
  else if (detail?.kind === 'guide') title = 'Curator guide';
  return (
    <>
      <header className="creator-page-heading">
        <div>
          {!detail ? <p className="creator-kicker">GOOD GUIDES. NEW POSSIBILITIES.</p> : null}
          <h1>{title}</h1>
          {!detail ? <p>Follow independent voices. Explore the projects they recommend.</p> : null}
        </div>
        <button type="button" className="people-button secondary" disabled={pending} onClick={connect}>Connection</button>
      </header>
      <nav className="creator-tabs" aria-label="Curator pages">
        {[...TABS, ...(snapshot.isModerator ? [['review', 'Review']] : [])].map(([key, label]) => (
          <button key={key} type="button" aria-pressed={!detail && tab === key} onClick={() => navigate(key)}>
            {label}
            {key === 'feed' && Number(snapshot.counts?.unread) > 0 ? <span className="creator-tab-badge">{snapshot.counts.unread}</span> : null}
          </button>
        ))}
      </nav>
    </>
  );
}
