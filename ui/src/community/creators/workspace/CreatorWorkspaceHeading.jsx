// The creator workspace's toolbar, heading and state notes, its failure and notice lines, and
// its section tabs.
const capitalised = (text) => (text ? text[0].toUpperCase() + text.slice(1) : '');

function sectionsOf(workspace) {
  return [
    ['page', 'Page'], ['projects', 'Projects'], ['updates', 'Updates'], ['media', 'Media'],
    ...(workspace?.kind === 'team' ? [['team', 'Team']] : []), ['settings', 'Settings'],
  ];
}

function statusLine({ creating, workspace, loading }) {
  if (creating) return 'Start privately. Publish when your page and project control are reviewed.';
  if (workspace) {
    const publication = workspace.isPublic ? ` · Public revision ${workspace.publicNumber}` : ' · Not public';
    return `Draft ${workspace.draftNumber} · ${workspace.draftStatus}${publication}`;
  }
  return loading ? 'Checking workspace access…' : 'Your draft stays in this window while access is unavailable.';
}

export function CreatorWorkspaceHeading({ creating, workspace, loading, ready, title, held, error, notice, section, onBack, onOpenStorefront,
  onRetry, onSection }) {
  return (
    <>
      <div className="creator-workspace-toolbar">
        <button type="button" className="creator-back creator-text-button" onClick={onBack}>← Your workspaces</button>
        {workspace?.isPublic ? (
          <button type="button" className="creator-text-button" onClick={() => onOpenStorefront?.(workspace.id)}>View public page →</button>
        ) : null}
      </div>
      <header className="creator-workspace-heading">
        <p className="creator-kicker">
          {creating ? 'START SOMETHING' : `${capitalised(workspace?.kind) || 'Creator'} workspace · ${workspace?.role || 'Checking access'}`}
        </p>
        <h2>{title}</h2>
        <p className="creator-muted">{statusLine({ creating, workspace, loading })}</p>
      </header>
      {held ? (
        <p className="creator-site-note">This workspace is hidden for moderation. You can withdraw publication, remove your public credit or leave a team. Restoring an archive does not lift the hold.</p>
      ) : null}
      {workspace?.reviewNote ? (
        <div className="creator-site-note"><h3>Review note</h3><p className="creator-lines">{String(workspace.reviewNote)}</p></div>
      ) : null}
      {error ? (
        <div className="people-feedback error" role="alert">
          <p>{error}</p>
          <button type="button" className="people-button secondary" onClick={onRetry}>Retry workspace</button>
        </div>
      ) : null}
      {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
      {creating ? null : (
        <nav className="creator-subtabs" aria-label="Workspace sections">
          {sectionsOf(workspace).map(([key, label]) => (
            <button key={key} type="button" disabled={!ready} aria-current={section === key ? 'page' : undefined}
              onClick={() => section !== key && onSection(key)}>{label}</button>
          ))}
        </nav>
      )}
    </>
  );
}
