// Wishlist moves and undone removals: the core's commands inside the desktop host, the preview's
// own order in the browser preview.
import { useCallback, useMemo } from 'react';
import { native } from '../../host/bridge.js';
import { useActions } from '../../view/context.js';
import { effectiveWishlistOrder, previewRankWishlist, previewRestoreWishlist } from '../../preview/preview.js';

export function useWishlistCommands() {
  const { mutate, readState, applyPreviewPreferences, setError } = useActions();

  const rank = useCallback(async (gameId, to) => {
    if (native) return (await mutate('rank_wishlist', { gameId, rank: to })) !== null;
    const total = effectiveWishlistOrder(readState().preferences).length;
    if (!Number.isInteger(to) || to < 1 || to > total) {
      setError('Choose a rank within your wishlist.');
      return false;
    }
    return applyPreviewPreferences((state) => previewRankWishlist(state.preferences, gameId, to));
  }, [mutate, readState, applyPreviewPreferences, setError]);

  const restore = useCallback(async (gameId, to, addedAt) => {
    if (native) return (await mutate('restore_wishlist', { gameId, rank: to, addedAt })) !== null;
    return applyPreviewPreferences((state) => previewRestoreWishlist(state, gameId, addedAt, to));
  }, [mutate, applyPreviewPreferences]);

  return useMemo(() => ({ rank, restore }), [rank, restore]);
}
