// The open curator workspace's heading, its state notes and its tool tabs.
const TOOLS = [['page', 'Page'], ['recommendations', 'Recommendations'], ['media', 'Branding'], ['team', 'Team'], ['settings', 'Settings']];

export function CuratorWorkspaceHeading({ record, enabled, mayEdit, tool, switchTool }) {
  return (
    <>
      <header className="curator-workspace-heading creator-workspace-heading">
        <p className="creator-kicker">{record.kind === 'team' ? 'TEAM WORKSPACE' : 'INDIVIDUAL WORKSPACE'} · {record.role}</p>
        <h2>{enabled ? record.document?.title : record.spaceTitle}</h2>
        <p>{enabled ? `Draft ${record.draftNumber} · ${record.draftStatus}${record.publicNumber ? ` · public revision ${record.publicNumber}` : ''}`
          : 'Curation is not enabled yet.'}</p>
        {enabled && !mayEdit ? (
          <p className="creator-muted">New content is paused while the profile or workspace is inactive, archived or under moderation. Privacy withdrawals stay available.</p>
        ) : null}
        {record.publicNumber && !record.publicOwnerConsent ? (
          <p className="creator-muted">The workspace owner changed. The current owner must save and submit a new curator page before it can become public again.</p>
        ) : null}
        {record.reviewNote ? <p><strong>Page review note</strong> {record.reviewNote}</p> : null}
      </header>
      <div className="creator-subtabs" role="group" aria-label="Curator workspace tools">
        {TOOLS.filter(([key]) => key !== 'settings' || enabled).map(([key, label]) => (
          <button key={key} type="button" aria-pressed={tool === key} onClick={() => tool !== key && switchTool(key)}>{label}</button>
        ))}
      </div>
    </>
  );
}
