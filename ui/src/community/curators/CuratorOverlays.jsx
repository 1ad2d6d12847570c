// The curators screen's confirmations: following or unfollowing a guide, and a private report.
// Each is bound to the account it was opened under and acts only while that account may read.
import { CuratorConfirmDialog } from './curatorChange.jsx';
import { CuratorReportDialog } from './CuratorReportDialog.jsx';

export function CuratorOverlays({ overlay, readable, accountKey, request, setDirty, setPending, onClose, onSaved }) {
  if (!overlay) return null;
  const active = readable && overlay.accountKey === accountKey;
  const hook = { request, accountKey, active, setDirty, setPending, onSaved: () => onSaved(overlay.kind) };
  if (overlay.kind === 'report') {
    return <CuratorReportDialog key={overlay.key} selection={overlay.selection} {...hook} onClose={onClose} />;
  }
  const unfollow = overlay.kind === 'unfollow';
  return (
    <CuratorConfirmDialog key={overlay.key} {...hook} onClose={onClose} action={overlay.kind} payload={{ spaceId: overlay.guide?.id }}
      title={unfollow ? 'Unfollow this curator?' : 'Follow this curator?'} confirmLabel={unfollow ? 'Unfollow curator' : 'Follow curator'}>
      <p><strong>{overlay.guide?.document?.title}</strong></p>
      <p>{unfollow
        ? 'New recommendations stop appearing in your followed feed. Your own library and project follows are unchanged.'
        : 'Published recommendations appear in your followed feed. This does not follow a maintainer, add a wishlist item or grant game rights.'}</p>
    </CuratorConfirmDialog>
  );
}
