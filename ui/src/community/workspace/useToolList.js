// One paged list of a workspace tool: loaded while the tool is active, again whenever its epoch or
// key changes, with "load more" appending the next page. A reply that a newer load overtook is
// dropped; a reply for another account than the one asked for is refused with `mismatch`, or
// silently not applied when there is no such text.
import { useCallback, useEffect, useRef, useState } from 'react';
import { mergeById } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';
import { useLatest } from '../../view/useLatest.js';


export function useToolList({ active, accountKey, epoch, listKey = '', read, mismatch = null, check = null, emptyOnFailure = false }) {
  const [list, setList] = useState({ items: [], cursor: null, loaded: false });
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState('');
  const sequence = useRef(0);
  const latest = useLatest({ read, accountKey, mismatch, check, emptyOnFailure });

  const load = useCallback(async (after = '') => {
    const mine = ++sequence.current;
    const { read: readPage, accountKey: asked } = latest.current;
    setLoading(true);
    setError('');
    try {
      const reply = await readPage(after);
      if (mine !== sequence.current) return;
      const { mismatch: refusal, check: refuses } = latest.current;
      if (reply?.accountKey !== asked) {
        if (refusal) throw new Error(refusal);
        return;
      }
      const refused = refuses?.(reply);
      if (refused) throw new Error(refused);
      const items = Array.isArray(reply?.items) ? reply.items.filter((item) => item && typeof item === 'object') : [];
      const cursor = typeof reply?.nextCursor === 'string' && reply.nextCursor ? reply.nextCursor : null;
      setList((current) => ({ items: after ? mergeById(current.items, items) : items, cursor, loaded: true }));
    } catch (failure) {
      if (mine !== sequence.current) return;
      setError(messageOf(failure));
      if (latest.current.emptyOnFailure) setList({ items: [], cursor: null, loaded: false });
    } finally {
      if (mine === sequence.current) setLoading(false);
    }
  }, []);

  // Another key shows another list: the old one's items never stand under the new heading.
  const shownKey = useRef(listKey);
  useEffect(() => {
    if (shownKey.current !== listKey) {
      shownKey.current = listKey;
      setList({ items: [], cursor: null, loaded: false });
    }
    if (!active) return undefined;
    load();
    return () => {
      sequence.current += 1;
      setLoading(false);
    };
  }, [active, epoch, listKey, load]);

  return { ...list, loading, error, loadMore: () => list.cursor && load(list.cursor), reload: () => load() };
}
