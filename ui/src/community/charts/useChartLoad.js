// Loading a chart view for the current selection. A load runs when the selection's identity,
// the retry counter, the refresh key or the request function differ from those of the shown
// view; a newer load or an unmounted screen drops an older outcome. A success resolves "Latest
// published" to its snapshot id and hands that back, which the next run finds already shown.
import { useEffect, useRef, useState } from 'react';
import { chartIdentity, chartRequestParams } from './chartSelection.js';
import { chartErrorText } from './chartFormat.js';
import { useLatest } from '../../view/useLatest.js';

export const HISTORY_UNAVAILABLE = 'The date list is unavailable. This selected chart still works.';

export function useChartLoad({ selection, onSelectionChange, request, refreshKey, enabled, onLoadStart }) {
  const [shown, setShown] = useState(null); // { page, identity }
  const [history, setHistory] = useState([]);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const [historyNotice, setHistoryNotice] = useState('');
  const [retry, setRetry] = useState(0);
  const loads = useRef(0);
  const loadedWith = useRef(null);
  const kept = useRef(null);
  const mounted = useRef(false);
  const identity = chartIdentity(selection);
  const latest = useLatest({ selection, onLoadStart });

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (!enabled) return;
    const last = loadedWith.current;
    if (last && last.identity === identity && last.retry === retry && last.refreshKey === refreshKey && last.request === request) {
      setError('');
      return;
    }
    const load = ++loads.current;
    const copy = { ...latest.current.selection };
    setLoading(true);
    setError('');
    setHistoryNotice('');
    latest.current.onLoadStart?.();
    Promise.allSettled([
      request('snapshot', chartRequestParams(copy)),
      request('history', { kind: copy.kind, period: copy.period }),
    ]).then(([snapshot, dates]) => {
      if (!mounted.current || load !== loads.current) return;
      setLoading(false);
      if (snapshot.status === 'rejected') {
        setError(chartErrorText(snapshot.reason));
        return;
      }
      const page = snapshot.value;
      const resolved = page.available ? { ...copy, snapshot: page.snapshot.id } : copy;
      const resolvedIdentity = chartIdentity(resolved);
      loadedWith.current = { identity: resolvedIdentity, retry, refreshKey, request };
      kept.current = resolved;
      setShown({ page, identity: resolvedIdentity });
      if (dates.status === 'fulfilled' && Array.isArray(dates.value?.items)) {
        setHistory(dates.value.items);
      } else {
        setHistory([]);
        setHistoryNotice(HISTORY_UNAVAILABLE);
      }
      if (resolvedIdentity !== identity) onSelectionChange(resolved);
    });
  }, [identity, enabled, retry, refreshKey, request, onSelectionChange]);

  const current = shown && shown.identity === identity ? shown.page : null;
  return {
    shown: shown?.page ?? null,
    current,
    history,
    loading,
    error,
    historyNotice,
    kept: kept.current,
    retry: () => setRetry((n) => n + 1),
  };
}
