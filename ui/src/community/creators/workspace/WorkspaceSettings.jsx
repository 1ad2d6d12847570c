// The Settings section of a creator workspace: publication and archiving, and what selling is not.
export function WorkspaceSettings({ workspace, onConfirm, disabled }) {
  const active = workspace?.state === 'active';
  const republishable = !workspace?.isPublic && active && !workspace?.moderationHold && workspace?.publicNumber != null;
  const option = (action, label) => (
    <button type="button" className="people-button secondary" disabled={disabled} onClick={() => onConfirm(action)}>{label}</button>
  );
  return (
    <div className="creator-settings">
      <section>
        <h3>Publication &amp; availability</h3>
        <p className="creator-muted">Unpublishing hides the page and updates from public views. Archiving also pauses workspace editing. An archived page stays private when restored.</p>
        <div className="creator-settings-options">
          {workspace?.isPublic ? option('space-unpublish', 'Unpublish storefront') : null}
          {republishable ? option('space-republish', 'Republish approved revision') : null}
          {workspace?.isOwner ? (workspace.state === 'archived'
            ? option('space-restore', 'Restore workspace') : option('space-archive', 'Archive workspace')) : null}
        </div>
      </section>
      <section>
        <h3>Commerce</h3>
        <p className="creator-muted">Payments, seller payouts and VIP subscriptions are not configured. Project association and storefront approval do not grant distribution or selling rights.</p>
      </section>
    </div>
  );
}
