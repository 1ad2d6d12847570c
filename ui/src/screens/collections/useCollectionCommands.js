// Collection and bulk edits: through the command runner inside the desktop host, computed and
// stored locally in the browser preview.
import { useCallback, useMemo } from 'react';
import { native } from '../../host/bridge.js';
import { useActions } from '../../view/context.js';
import { previewBulkEdit, previewDeleteCollection, previewSaveCollection } from '../../preview/preview.js';

export function useCollectionCommands() {
  const { mutate, readState, applyPreviewPreferences } = useActions();

  /** The saved collection, or null when the save failed. */
  const saveCollection = useCallback(async (args) => {
    if (native) {
      const saved = await mutate('save_collection', args);
      return saved && typeof saved === 'object' ? saved : null;
    }
    let saved = null;
    applyPreviewPreferences((state) => {
      const result = previewSaveCollection(state.preferences, args);
      saved = result.collection;
      return result.preferences;
    });
    return saved;
  }, [mutate, applyPreviewPreferences]);

  const deleteCollection = useCallback(async (id) => {
    if (native) return (await mutate('delete_collection', { id })) !== null;
    return applyPreviewPreferences((state) => previewDeleteCollection(state.preferences, id));
  }, [mutate, applyPreviewPreferences]);

  /** The number of games edited, or null when nothing was edited. */
  const bulkEdit = useCallback(async (ids, action, value) => {
    if (native) {
      const count = await mutate('bulk_library_edit', { ids, action, value });
      return typeof count === 'number' ? count : null;
    }
    const result = previewBulkEdit(readState(), ids, action, value);
    if (!result) return null;
    applyPreviewPreferences(() => result.preferences);
    return result.count;
  }, [mutate, readState, applyPreviewPreferences]);

  return useMemo(() => ({ saveCollection, deleteCollection, bulkEdit }), [saveCollection, deleteCollection, bulkEdit]);
}
