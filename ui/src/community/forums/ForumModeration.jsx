// The moderators' queue of discussion reports: open reports oldest first, or resolved ones.
import { useCallback, useEffect, useRef, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { FormattedText } from '../kit/FormattedText.jsx';
import { formatForumDate } from './forumRules.js';
import { messageOf } from '../kit/communityErrors.js';

const TABS = [['open', 'Waiting for review'], ['resolved', 'Resolved reports']];
const DONE = { dismiss: 'Report dismissed.', hide: 'Reported content hidden.', restore: 'Reported content restored.' };

export function ForumModeration({ request, onClose, onOpen }) {
  const [status, setStatus] = useState('open');
  const [cursors, setCursors] = useState(['']);
  const [reply, setReply] = useState(null);
  const [loading, setLoading] = useState(true);
  const [deciding, setDeciding] = useState(false);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const counter = useRef(0);
  const after = cursors[cursors.length - 1];

  const load = useCallback(async () => {
    const mine = ++counter.current;
    setLoading(true);
    setError('');
    try {
      const answer = await request('moderation', { status, after });
      if (mine === counter.current) setReply(answer);
    } catch (failure) {
      if (mine === counter.current) setError(messageOf(failure));
    } finally {
      if (mine === counter.current) setLoading(false);
    }
  }, [request, status, after]);
  useEffect(() => {
    load();
    return () => {
      counter.current += 1;
    };
  }, [load]);

  const decide = async (id, decision) => {
    setDeciding(true);
    setError('');
    try {
      await request('moderate', { id, decision });
      setNotice(DONE[decision]);
      await load();
    } catch (failure) {
      setError(messageOf(failure));
    } finally {
      setDeciding(false);
    }
  };

  const items = Array.isArray(reply?.items) ? reply.items : [];
  return (
    <CommunityDialog title="Discussion moderation" onClose={onClose} canClose={!deciding} className="forum-moderation">
      <p>Open reports are shown oldest first. Hiding removes public text; restore reverses a moderator’s hide, and cannot restore author-deleted text.</p>
      <div className="forum-queue-tabs" role="group" aria-label="Report queue">
        {TABS.map(([value, label]) => (
          <button key={value} type="button" className="forum-text-button" aria-pressed={status === value} disabled={deciding}
            onClick={() => {
              setStatus(value);
              setCursors(['']);
              setNotice('');
            }}>{label}</button>
        ))}
      </div>
      {notice ? <p className="people-feedback" role="status">{notice}</p> : null}
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      {loading ? <p role="status">Opening reports…</p> : null}
      {!loading && !error && items.length === 0 ? <p>No reports in this queue.</p> : null}
      {items.map((report) => (
        <article key={report.id} className="forum-report-row">
          <p className="people-kicker">{report.targetType === 'post' ? 'Reply' : 'Discussion'} · {String(report.contentStatus || 'Unavailable')}</p>
          <h3>{String(report.title || 'Removed discussion')}</h3>
          <p>{String(report.reason ?? '')}</p>
          <p className="forum-edit-note">
            {formatForumDate(report.createdAt)} · {String(report.status ?? '')}{report.decision ? ` · ${String(report.decision)}` : ''}
          </p>
          <details>
            <summary>Show reported content</summary>
            {report.body ? <FormattedText text={String(report.body)} /> : <p>The author removed this text.</p>}
          </details>
          <div className="forum-post-actions">
            <button type="button" className="people-button secondary" disabled={!report.threadId} onClick={() => onOpen(report.threadId)}>Open discussion</button>
            {report.status === 'open' ? (
              <>
                <button type="button" className="people-button secondary" disabled={deciding} onClick={() => decide(report.id, 'dismiss')}>Dismiss report</button>
                <button type="button" className="people-button" disabled={deciding || report.contentStatus === 'deleted'}
                  onClick={() => decide(report.id, 'hide')}>Hide content</button>
              </>
            ) : null}
            {report.decision === 'hide' ? (
              <button type="button" className="people-button secondary" disabled={deciding || report.contentStatus !== 'hidden'}
                onClick={() => decide(report.id, 'restore')}>Restore content</button>
            ) : null}
          </div>
        </article>
      ))}
      <div className="people-dialog-actions">
        {cursors.length > 1 ? (
          <button type="button" className="people-button secondary" disabled={loading} onClick={() => setCursors((stack) => stack.slice(0, -1))}>Previous reports</button>
        ) : null}
        {reply?.nextCursor ? (
          <button type="button" className="people-button secondary" disabled={loading} onClick={() => setCursors((stack) => [...stack, reply.nextCursor])}>Next reports</button>
        ) : null}
        <button type="button" className="people-button secondary" disabled={loading || deciding} onClick={load}>Refresh queue</button>
      </div>
    </CommunityDialog>
  );
}
