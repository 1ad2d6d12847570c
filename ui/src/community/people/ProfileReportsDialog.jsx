// Administrators' review of profile reports: hide or dismiss an open report, restore a hidden profile.
import { CommunityDialog } from '../kit/CommunityDialog.jsx';

function decisionsFor(report) {
  if (report.status === 'open') return [['hide', 'Hide'], ['dismiss', 'Dismiss']];
  if (report.decision === 'hide') return [['restore', 'Restore']];
  return [];
}

export function ProfileReportsDialog({ reports, error, busy, onDecide, onClose }) {
  return (
    <CommunityDialog title="Profile reports" onClose={onClose} canClose={!busy}>
      <p>Reports are private. Hide removes a profile from public views; restore reverses that decision.</p>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {reports.length === 0 ? <p className="people-empty-line">No profile reports.</p> : (
        <ul className="people-report-list">
          {reports.map((report, index) => (
            <li key={report.id ?? index}>
              <h3>{String(report.display_name ?? '')} · @{String(report.handle ?? '')}</h3>
              <p className="people-bio">{String(report.reason ?? '')}</p>
              <p className="people-hint">{String(report.status ?? '')} · {String(report.profile_status ?? '')}</p>
              <div className="people-dialog-actions">
                {decisionsFor(report).map(([decision, label]) => (
                  <button key={decision} type="button" className={`people-button${decision === 'hide' ? '' : ' secondary'}`}
                    disabled={busy} onClick={() => onDecide(report, decision)}>{label}</button>
                ))}
              </div>
            </li>
          ))}
        </ul>
      )}
    </CommunityDialog>
  );
}
