// The moderators' Review tab: the selected reviews, loaded on first use, for a checked moderator.
import { Suspense, lazy } from 'react';

const CuratorReviewQueue = lazy(() => import('./CuratorReviewQueue.jsx').then((m) => ({ default: m.CuratorReviewQueue })));

export function CuratorReviewTab({ allowed, request, accountKey, epoch, setDirty, setPending, guard }) {
  if (!allowed) return <p className="creator-empty">Moderator access is unavailable for this checked account. Any kept notes stay private.</p>;
  return (
    <Suspense fallback={<p role="status">Opening selected reviews…</p>}>
      <CuratorReviewQueue request={request} accountKey={accountKey} active={allowed} epoch={epoch} setDirty={setDirty}
        setPending={setPending} guard={guard} />
    </Suspense>
  );
}
