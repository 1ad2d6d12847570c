// Loads the workspace's project choices and, unless it is being created, its managed record, both
// for the account that opened it; a reply for another account is refused. A loaded record is laid
// under the draft by adoptLoadedWorkspace, so unsaved edits are kept unless the reload is forced.
import { useCallback, useEffect } from 'react';
import { messageOf } from '../../kit/communityErrors.js';
import { adoptLoadedWorkspace } from './workspaceRules.js';

const ACCOUNT_CHANGED = 'Your account changed. Reconnect the original account.';

export function useWorkspaceLoad({ usable, request, creating, id, original, refs, epoch, reloads, setLoading, setError, setProjects,
  setReady, setWorkspace, setDraft, setConflict }) {
  const { base, editor, forceNext, sequence } = refs;
  const load = useCallback(async () => {
    if (!usable) return;
    const forced = forceNext.current;
    forceNext.current = false;
    const mine = ++sequence.current;
    setLoading(true);
    setError('');
    try {
      const [projectReply, spaceReply] = await Promise.all([
        request('projects'), creating ? null : request('space', { id, view: 'manage' }),
      ]);
      if (mine !== sequence.current) return;
      if (projectReply?.accountKey !== original || (spaceReply && spaceReply.accountKey !== original)) throw new Error(ACCOUNT_CHANGED);
      setProjects(Array.isArray(projectReply.items) ? projectReply.items.filter((item) => typeof item?.id === 'string') : []);
      setReady(true);
      if (!spaceReply) return;
      const loaded = spaceReply.workspace && typeof spaceReply.workspace === 'object' ? spaceReply.workspace : {};
      const next = adoptLoadedWorkspace({ base: base.current, forced, ...editor.current }, loaded);
      setWorkspace(loaded);
      base.current = next.base;
      setDraft(next.draft);
      setConflict(next.conflict);
    } catch (failure) {
      if (mine !== sequence.current) return;
      setError(messageOf(failure));
      setReady(false);
    } finally {
      if (mine === sequence.current) setLoading(false);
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
