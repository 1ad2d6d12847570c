// Wishlist moves and undone removals: the core's commands inside the desktop host, the preview's
// own order in the browser preview.
import { useCallback, useMemo } from 'react';
import { native } from '../../host/bridge.js';
import { useActions } from '../../view/context.js';
import { WISHLIST_RANK_REFUSAL, previewRankWishlist, previewRestoreWishlist } from '../../preview/preview.js';

export function useWishlistCommands() {
  const { mutate, readState, applyPreviewPreferences, setError } = useActions();

  const rank = useCallback(async (gameId, to) => {
    if (native) return (await mutate('rank_wishlist', { gameId, rank: to })) !== null;
    const moved = previewRankWishlist(readState().preferences, gameId, to);
    if (!moved) {
      setError(WISHLIST_RANK_REFUSAL);
      return false;
    }
    return applyPreviewPreferences(() => moved);
  }, [mutate, readState, applyPreviewPreferences, setError]);

  const restore = useCallback(async (gameId, to, addedAt) => {
    if (native) return (await mutate('restore_wishlist', { gameId, rank: to, addedAt })) !== null;
    return applyPreviewPreferences((state) => previewRestoreWishlist(state, gameId, addedAt, to));
  }, [mutate, applyPreviewPreferences]);

  return useMemo(() => ({ rank, restore }), [rank, restore]);
}
