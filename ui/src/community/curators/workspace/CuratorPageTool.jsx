// The workspace's Page tool: enabling the guide or saving its page draft, with submission and
// withdrawal of the saved revision for review.
import { CuratorPageFields } from './CuratorPageFields.jsx';

const SUBMITTABLE = new Set(['draft', 'rejected', 'withdrawn']);

export function CuratorPageTool({ record, draft, edit, page, enabled, owner, newerSaved, approved, formDisabled, maySubmit, readyView,
  submitPage, openConfirmation, setPreviewing, setReviewing }) {
  return (
    <form className="curator-page-form creator-editor" onSubmit={submitPage}>
      <div className="creator-section-heading">
        {enabled ? (
          <>
            <h2>Make a guide worth following.</h2>
            <p>Save privately, review the exact revision and submit it for separate approval.</p>
            <button type="button" className="people-button secondary" onClick={() => setPreviewing(true)}>Preview private draft</button>
          </>
        ) : (
          <>
            <h2>Start with a private guide.</h2>
            <p>Choose a name, focus and language. This does not publish a page or grant maintainer authority.</p>
          </>
        )}
      </div>
      {!enabled && !owner ? <p className="creator-muted">Only the workspace owner can enable its curator guide.</p> : null}
      {newerSaved ? (
        <p className="creator-recovery" role="status">
          A newer saved revision is available. Your draft is kept.{' '}
          <button type="button" className="people-button secondary" onClick={() => setReviewing(true)}>Review saved changes</button>
        </p>
      ) : null}
      <CuratorPageFields document={draft} onChange={edit} projects={approved.map((entry) => entry.project).filter(Boolean)}
        disabled={formDisabled} showLists={enabled} />
      {record.draftStatus === 'submitted' ? (
        <p className="creator-muted">Saving a changed draft withdraws the previous pending page submission. An approved public page stays unchanged.</p>
      ) : null}
      <div className="creator-editor-actions">
        <button type="submit" className="people-button" disabled={formDisabled}>
          {page.busy ? 'Saving…' : enabled ? 'Save private page' : 'Enable private guide'}
        </button>
        {enabled && owner && SUBMITTABLE.has(record.draftStatus) ? (
          <button type="button" className="people-button secondary" disabled={!maySubmit} onClick={() => openConfirmation('page-submit')}>
            Submit page for review
          </button>
        ) : null}
        {enabled && owner && record.draftStatus === 'submitted' ? (
          <button type="button" className="people-button secondary" disabled={!readyView || page.busy}
            onClick={() => openConfirmation('page-withdraw')}>Withdraw page submission</button>
        ) : null}
      </div>
      {enabled && !approved.length ? (
        <p className="creator-muted">Write and submit your first recommendation in Recommendations. A curator page needs at least one approved recommendation before page review.</p>
      ) : null}
      {page.error || page.uncertain || !page.available ? page.feedback : null}
    </form>
  );
}
