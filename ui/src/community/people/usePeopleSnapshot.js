// The People directory as the service last gave it. Loads run on demand and only the latest
// load's reply is applied; another account's reply closes the own profile unless it is a draft.
import { useCallback, useEffect, useRef, useState } from 'react';
import { recordsOf } from '../kit/lists.js';

export const INITIAL_PEOPLE = { connected: false, needsCommunityGrant: false, accountKey: null, profile: null, items: [],
  nextCursor: null, isAdmin: false };

export const record = (value) => (value && typeof value === 'object' ? value : null);

export function usePeopleSnapshot({ request, query, refreshKey, flags, setError, onAccountChanged }) {
  const [snapshot, setSnapshot] = useState(INITIAL_PEOPLE);
  const [loading, setLoading] = useState(true);
  const loads = useRef(0);
  const lastAccount = useRef({ seen: false, key: null });

  const load = useCallback(async ({ append = false, after } = {}) => {
    const id = ++loads.current;
    setLoading(true);
    setError('');
    try {
      const reply = record(await request('snapshot', { q: query, after }));
      if (id !== loads.current) return;
      const key = reply?.accountKey ?? null;
      if (lastAccount.current.seen && lastAccount.current.key !== key && !flags.current.dirty) onAccountChanged();
      lastAccount.current = { seen: true, key };
      setSnapshot((previous) => ({
        ...INITIAL_PEOPLE,
        ...reply,
        profile: record(reply?.profile),
        items: append ? [...previous.items, ...recordsOf(reply?.items)] : recordsOf(reply?.items),
      }));
    } catch (failure) {
      if (id === loads.current) setError(failure.message);
    } finally {
      if (id === loads.current) setLoading(false);
    }
  }, [request, query, flags, setError, onAccountChanged]);

  useEffect(() => {
    load();
    return () => {
      loads.current += 1;
    };
  }, [load, refreshKey]);

  return { snapshot, setSnapshot, loading, load };
}
