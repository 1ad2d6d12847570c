// The open workspace's record as the service manages it, and the project choices, loaded once.
// A reply for another account than the one that opened the workspace is refused; the draft is
// restarted from a load only when it holds nothing unsaved (or the reload is forced).
import { useCallback, useEffect, useRef, useState } from 'react';
import { messageOf } from '../../kit/communityErrors.js';
import { listOf } from '../../kit/lists.js';
import { useLatest } from '../../../view/useLatest.js';

export const WORKSPACE_TEXTS = {
  otherAccount: 'Reconnect the original account before opening this saved draft.',
  creatorTools: 'Workspace and branding tools need an explicit Creator workspace connection in addition to Curators.',
};

export function useCuratorWorkspaceRecord({ mine, request, id, original, latest, startDraft, setError, epoch, reloads }) {
  const [record, setRecord] = useState(null);
  const [projects, setProjects] = useState(null);
  const [ready, setReady] = useState(false);
  const [loading, setLoading] = useState(false);
  const seq = useRef(0);
  const kept = useLatest(projects);

  const load = useCallback(async (forced = false) => {
    if (!mine) return;
    const current = ++seq.current;
    setLoading(true);
    try {
      const [reply, choices] = await Promise.all([
        request('space', { id, view: 'manage' }),
        kept.current ? Promise.resolve(null) : request('projects', {}),
      ]);
      if (current !== seq.current) return;
      if ((reply?.accountKey ?? null) !== original.current) throw new Error(WORKSPACE_TEXTS.otherAccount);
      const loaded = reply?.space || {};
      setRecord(loaded);
      if (choices) setProjects(listOf(choices.items));
      setReady(true);
      setError('');
      if (!latest.current.base || forced || !latest.current.dirty) startDraft(loaded);
    } catch (failure) {
      if (current !== seq.current) return;
      setError(messageOf(failure));
      setReady(false);
    } finally {
      if (current === seq.current) setLoading(false);
    }
  }, [mine, request, id, startDraft, original, latest, setError]);

  useEffect(() => {
    load();
  }, [load, epoch, reloads]);

  useEffect(() => {
    load();
  }, [load, epoch, reloads]);

  return { record, projects, ready, loading, load };
}
