// The open storefront and its public updates, page by page, with their own counter; reloaded when
// the storefront or the account changes, and dropped when another account's reply comes in.
import { useCallback, useEffect, useRef, useState } from 'react';
import { listOf } from '../kit/lists.js';
import { messageOf } from '../kit/communityErrors.js';
import { useLatest } from '../../view/useLatest.js';

const EMPTY_UPDATES = { items: [], nextCursor: null };

export function useCreatorStorefront({ request, detail, setDetail, accountKey, setError }) {
  const [storefront, setStorefront] = useState(null);
  const [updates, setUpdates] = useState(EMPTY_UPDATES);
  const [storefrontLoading, setStorefrontLoading] = useState(false);
  const storefrontCounter = useRef(0);

  const storefrontKey = detail?.kind === 'storefront' ? `${detail.id || ''}|${detail.slug || ''}` : '';
  const loadStorefront = useCallback(async (after = '') => {
    if (detail?.kind !== 'storefront') return;
    const counter = ++storefrontCounter.current;
    setStorefrontLoading(true);
    try {
      let shown = storefront;
      if (!after) {
        const reply = await request('space', detail.id ? { id: detail.id } : { slug: detail.slug });
        shown = reply?.storefront || null;
      }
      const page = await request('updates', { spaceId: shown?.spaceId, view: 'public', ...(after ? { after } : {}) });
      if (counter !== storefrontCounter.current) return;
      setStorefront(shown);
      setUpdates((current) => ({
        items: after ? [...current.items, ...listOf(page?.items)] : listOf(page?.items), nextCursor: page?.nextCursor ?? null,
      }));
    } catch (failure) {
      if (counter !== storefrontCounter.current) return;
      setStorefront(null);
      setUpdates(EMPTY_UPDATES);
      setError(messageOf(failure));
    } finally {
      if (counter === storefrontCounter.current) setStorefrontLoading(false);
    }
  }, [request, storefrontKey, storefront]); // eslint-disable-line
  const storefrontRef = useLatest(loadStorefront);

  useEffect(() => {
    setStorefront(null);
    setUpdates(EMPTY_UPDATES);
    if (storefrontKey) storefrontRef.current();
    return () => {
      storefrontCounter.current += 1;
    };
  }, [storefrontKey, request, accountKey]);

  const dropStorefront = useCallback(() => {
    storefrontCounter.current += 1;
    setStorefront(null);
    setUpdates(EMPTY_UPDATES);
    setDetail((shown) => (shown?.kind === 'storefront' ? null : shown));
  }, [setDetail]);

  return { storefront, updates, storefrontLoading, storefrontKey, loadStorefront, dropStorefront };
}
