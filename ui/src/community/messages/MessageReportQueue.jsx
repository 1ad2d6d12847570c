// The moderators' queue of privately reported messages: only the reported evidence, page by
// page, for the account that opened the queue.
import { useCallback, useEffect, useRef, useState } from 'react';
import { CommunityDialog } from '../kit/CommunityDialog.jsx';
import { messageOf } from '../kit/communityErrors.js';
import { listOf } from '../kit/lists.js';

const ACCOUNT_CHANGED = 'Your account changed. Close this queue and open it under your current account.';
const submitted = (value) => {
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
};

export function MessageReportQueue({ request, accountKey, onClose, onReview }) {
  const [openedUnder] = useState(accountKey);
  const [items, setItems] = useState([]);
  const [nextCursor, setNextCursor] = useState(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const loads = useRef(0);

  const load = useCallback(async (after = '') => {
    const current = ++loads.current;
    setLoading(true);
    setError('');
    try {
      const reply = await request('moderation', { after });
      if (current !== loads.current) return;
      if (reply?.accountKey !== openedUnder) throw new Error(ACCOUNT_CHANGED);
      const page = listOf(reply.items);
      setItems((shown) => (after ? [...shown, ...page] : page));
      setNextCursor(reply.nextCursor || null);
    } catch (failure) {
      if (current === loads.current) setError(messageOf(failure));
    } finally {
      if (current === loads.current) setLoading(false);
    }
  }, [request, openedUnder]);

  useEffect(() => {
    load();
    return () => {
      loads.current += 1;
    };
  }, [load]);

  const sameAccount = accountKey === openedUnder;
  return (
    <CommunityDialog title="Private message reports" onClose={onClose} className="message-queue-dialog">
      <p>Only reported message evidence appears here. Inbox history is private to its participants.</p>
      {error ? <p className="people-feedback error" role="alert">{error}</p> : null}
      <div className="message-report-queue">
        {loading && !items.length ? <p role="status">Loading submitted reports…</p> : null}
        {!loading && !items.length && !error ? <p>No open message reports.</p> : null}
        {items.map((report) => (
          <article key={report.id} className="message-report">
            <blockquote className="message-report-quote">{String(report.body ?? '')}</blockquote>
            <p className="message-report-reason">{String(report.reason ?? '')}</p>
            <p className="people-hint">Submitted {submitted(report.createdAt)}</p>
            <div className="people-dialog-actions">
              <button type="button" className="people-button" disabled={!sameAccount} onClick={() => onReview(report, 'resolve')}>Resolve with note</button>
              <button type="button" className="people-button secondary" disabled={!sameAccount} onClick={() => onReview(report, 'dismiss')}>Dismiss with note</button>
            </div>
          </article>
        ))}
      </div>
      <div className="people-dialog-actions">
        {nextCursor && sameAccount ? (
          <button type="button" className="people-button secondary" disabled={loading} onClick={() => load(nextCursor)}>More pending reports</button>
        ) : null}
        <button type="button" className="people-button secondary" onClick={() => load()}>Refresh reports</button>
        <button type="button" className="people-button secondary" onClick={onClose}>Close reports</button>
      </div>
    </CommunityDialog>
  );
}
