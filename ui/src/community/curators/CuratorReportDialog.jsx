// A private report of a guide or of one recommendation. The selection is what the user saw; a
// refresh shows the current public content beside it, and only an explicit choice replaces it.
import { useId, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { VerdictBadge } from './RecommendationCard.jsx';
import { useCuratorChange } from './curatorChange.jsx';
import { messageOf } from '../kit/communityErrors.js';
import { listOf } from '../kit/lists.js';

export const REPORT_TEXTS = {
  otherAccount: 'Reconnect the original account before refreshing this report.',
  withdrawn: 'This recommendation is no longer public. Your report reason is kept.',
};

function SelectionContent({ selection }) {
  if (selection.kind === 'recommendation') {
    const entry = selection.recommendation || {};
    return (
      <blockquote className="curator-report-game">
        <strong>{entry.project?.title || entry.projectId}</strong>
        <VerdictBadge verdict={entry.document?.verdict} />
        <p className="creator-update-body">{entry.document?.body}</p>
      </blockquote>
    );
  }
  const guide = selection.guide || {};
  const document = guide.document || {};
  return (
    <blockquote className="curator-report-game">
      <strong>{document.title}</strong>
      {document.tagline ? <p>{document.tagline}</p> : null}
      {document.about ? <p className="creator-update-body">{document.about}</p> : null}
      <p>{listOf(document.series).length} public lists · {listOf(guide.recommendations).length} recommendations</p>
    </blockquote>
  );
}

/** The selection as the refreshed guide shows it now, or the user's sentence why it cannot be. */
export function refreshedSelection(selection, reply, accountKey) {
  if ((reply?.accountKey ?? null) !== accountKey) throw new Error(REPORT_TEXTS.otherAccount);
  const guide = reply?.space || {};
  if (selection.kind !== 'recommendation') return { ...selection, guide, contentVersion: guide.contentVersion };
  const id = selection.recommendation?.id;
  const recommendation = listOf(guide.recommendations).find((entry) => entry?.id === id);
  if (!recommendation) throw new Error(REPORT_TEXTS.withdrawn);
  return { ...selection, recommendation, guide, contentVersion: recommendation.contentVersion };
}

export function CuratorReportDialog({ selection: opened, request, accountKey, active, setDirty, setPending, onSaved, onClose }) {
  const [selection, setSelection] = useState(opened);
  const [reason, setReason] = useState('');
  const [refreshing, setRefreshing] = useState(false);
  const [fresh, setFresh] = useState(null);
  const [refreshError, setRefreshError] = useState('');
  const reasonId = useId();
  const change = useCuratorChange({ request, accountKey, active, onSaved, setPending, setDirty });
  const canClose = !change.busy && !change.uncertain && !refreshing;

  const refresh = async () => {
    setRefreshing(true);
    setRefreshError('');
    setFresh(null);
    try {
      const reply = await request('space', { id: selection.spaceId, view: 'public' });
      setFresh(refreshedSelection(selection, reply, accountKey));
    } catch (failure) {
      setRefreshError(messageOf(failure));
    } finally {
      setRefreshing(false);
    }
  };
  const submit = (event) => {
    event.preventDefault();
    change.run('report', {
      spaceId: selection.spaceId,
      ...(selection.kind === 'recommendation' ? { recommendationId: selection.recommendation?.id } : {}),
      contentVersion: selection.contentVersion,
      reason,
    });
  };
  return (
    <CommunityDialog title="Report selected curator content" onClose={onClose} canClose={canClose} suspended={change.suspended}
      className="creator-dialog">
      <form onSubmit={submit}>
        <div className="creator-dialog-scroll">
          <fieldset className="creator-dialog-fields" disabled={change.locked || refreshing}>
            <p>Your report includes this selected public content and your reason. Private drafts and account details are not included.</p>
            <SelectionContent selection={selection} />
            <label htmlFor={reasonId}>Report reason</label>
            <textarea id={reasonId} required minLength={20} maxLength={1000} rows={5} value={reason}
              onChange={(event) => {
                setReason(event.target.value);
                setDirty(true);
              }} />
            <button type="button" className="people-button secondary" onClick={refresh}>
              {refreshing ? 'Checking public content…' : 'Refresh selected content'}
            </button>
          </fieldset>
          {refreshError ? <p className="people-feedback error" role="alert">{refreshError}</p> : null}
          {fresh ? (
            <section className="curator-private-record" aria-label="Current public selection">
              <h3>Current public selection</h3>
              <SelectionContent selection={fresh} />
              <p>Your reason stays unchanged. Review this content before replacing the original selection.</p>
              <button type="button" className="people-button secondary" disabled={change.locked} onClick={() => {
                setSelection(fresh);
                setFresh(null);
                setDirty(true);
              }}>
                Use this reviewed selection
              </button>
            </section>
          ) : null}
          {change.feedback}
        </div>
        <div className="people-dialog-actions">
          <button type="button" className="people-button secondary" disabled={!canClose} onClick={onClose}>Cancel</button>
          <button type="submit" className="people-button" disabled={change.locked || refreshing}>
            {change.busy ? 'Sending…' : 'Send private report'}
          </button>
        </div>
      </form>
    </CommunityDialog>
  );
}
