// Loads the workspace's project choices and, unless it is being created, its managed record, both
// for the account that opened it; a reply for another account is refused. The workspace's reducer
// lays a loaded record under the draft, so unsaved edits are kept unless the reload is forced.
import { useCallback, useEffect } from 'react';
import { messageOf } from '../../kit/communityErrors.js';

const ACCOUNT_CHANGED = 'Your account changed. Reconnect the original account.';

export function useWorkspaceLoad({ usable, request, creating, id, original, refs, epoch, reloads, dispatch }) {
  const { forceNext, sequence } = refs;
  const load = useCallback(async () => {
    if (!usable) return;
    const forced = forceNext.current;
    forceNext.current = false;
    const mine = ++sequence.current;
    dispatch({ type: 'loading' });
    try {
      const [projectReply, spaceReply] = await Promise.all([
        request('projects'), creating ? null : request('space', { id, view: 'manage' }),
      ]);
      if (mine !== sequence.current) return;
      if (projectReply?.accountKey !== original || (spaceReply && spaceReply.accountKey !== original)) throw new Error(ACCOUNT_CHANGED);
      const projects = Array.isArray(projectReply.items) ? projectReply.items.filter((item) => typeof item?.id === 'string') : [];
      dispatch({ type: 'projects', projects });
      if (!spaceReply) return;
      const loaded = spaceReply.workspace && typeof spaceReply.workspace === 'object' ? spaceReply.workspace : {};
      dispatch({ type: 'loaded', workspace: loaded, forced });
    } catch (failure) {
      if (mine !== sequence.current) return;
      dispatch({ type: 'failed', error: messageOf(failure) });
    } finally {
      if (mine === sequence.current) dispatch({ type: 'settled' });
    }
  }, [usable, request, creating, id, original]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    load();
    return () => {
      sequence.current += 1;
    };
  }, [load, reloads, epoch, sequence]);

  return load;
}
