import { CommunityDialog } from '../kit/CommunityDialog.jsx';

export function ReviewLatestDialog({ latest, onKeep, onAdopt }) {
  return (
    <CommunityDialog title="Review the latest profile" onClose={onKeep}>
      <p>
        Another window saved these values. Your draft has been kept. Using this revision lets your next save replace the
        profile fields with your draft.
      </p>
      <div className="people-latest">
        <h3>{String(latest.displayName ?? '')} · @{String(latest.handle ?? '')}</h3>
        <p className="people-bio">{latest.bio || 'No bio.'}</p>
        <p className="people-hint">{latest.isPublic ? 'Public profile' : 'Private profile'} · {latest.creator ? 'Creator' : 'Member'}</p>
      </div>
      <div className="people-dialog-actions">
        <button type="button" className="people-button secondary" onClick={onKeep}>Keep reviewing</button>
        <button type="button" className="people-button" onClick={onAdopt}>Use latest revision for my draft</button>
      </div>
    </CommunityDialog>
  );
}
