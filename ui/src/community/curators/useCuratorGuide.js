// The open curator guide: loaded for the guide the detail names, again after every change, with
// its own counter so a late reply never lands on another guide.
import { useCallback, useEffect, useRef, useState } from 'react';
import { messageOf } from '../kit/communityErrors.js';

export function useCuratorGuide({ request, detail, setDetail, changes, mounted, setError }) {
  const [guide, setGuide] = useState(null);
  const [guideLoading, setGuideLoading] = useState(false);
  const guideSeq = useRef(0);
  const guideTarget = detail?.kind === 'guide' ? detail : null;
  const loadGuide = useCallback(async () => {
    if (!guideTarget) return;
    const seq = ++guideSeq.current;
    setGuideLoading(true);
    try {
      const target = guideTarget.id ? { id: guideTarget.id } : { slug: guideTarget.slug };
      const reply = await request('space', { ...target, view: 'public' });
      if (!mounted.current || seq !== guideSeq.current) return;
      setGuide({ space: reply?.space || null, accountKey: reply?.accountKey ?? null });
    } catch (failure) {
      if (!mounted.current || seq !== guideSeq.current) return;
      setGuide(null);
      setDetail(null);
      setError(messageOf(failure));
    } finally {
      if (mounted.current && seq === guideSeq.current) setGuideLoading(false);
    }
  }, [request, guideTarget?.id, guideTarget?.slug]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    loadGuide();
  }, [loadGuide, changes]);

  // Another account's reply: the guide shown for the earlier one goes, and so does a late reply.
  const dropGuide = useCallback(() => {
    guideSeq.current += 1;
    setGuide(null);
    setDetail((shown) => (shown?.kind === 'guide' ? null : shown));
  }, [setDetail]);

  return { guide, setGuide, guideLoading, loadGuide, dropGuide };
}
