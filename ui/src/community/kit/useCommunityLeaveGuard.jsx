// Holds back a navigation (or the window's close request) while a community page has unsaved
// text or a running save. Registered with the shell while mounted; the disposer the shell gave
// back removes exactly this guard, so a late unmount never clears the next page's.
import { useCallback, useEffect, useRef, useState } from 'react';
import { CommunityDialog } from './CommunityDialog.jsx';
import { useLatest } from '../../view/useLatest.js';

export const LEAVE_GUARD_TEXTS = {
  pending: 'Please wait for the current change to finish.',
  title: 'Keep your discussion draft?',
  text: 'Your post has unsaved changes. Keep editing, or discard this draft and continue.',
  keep: 'Keep editing',
  discard: 'Discard draft',
};

export function useCommunityLeaveGuard(registerLeaveGuard, notify, texts = {}) {
  const flags = useRef({ dirty: false, pending: false });
  const notifyRef = useLatest(notify);
  const [held, setHeld] = useState(null);

  const guard = useCallback((action) => {
    if (flags.current.pending) {
      notifyRef.current?.(texts.pending || LEAVE_GUARD_TEXTS.pending);
      return;
    }
    if (flags.current.dirty) {
      setHeld(() => action);
      return;
    }
    action();
  }, [texts.pending]);

  const setDirty = useCallback((dirty) => {
    flags.current.dirty = Boolean(dirty);
  }, []);
  const setPending = useCallback((pending) => {
    flags.current.pending = Boolean(pending);
  }, []);

  useEffect(() => {
    if (!registerLeaveGuard) return undefined;
    const dispose = registerLeaveGuard(guard);
    return typeof dispose === 'function' ? dispose : undefined;
  }, [registerLeaveGuard, guard]);

  useEffect(() => {
    const onBeforeUnload = (event) => {
      if (!flags.current.dirty && !flags.current.pending) return;
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, []);

  const discard = () => {
    const action = held;
    flags.current.dirty = false;
    setHeld(null);
    action?.();
  };

  const dialog = held ? (
    <CommunityDialog title={texts.title || LEAVE_GUARD_TEXTS.title} onClose={() => setHeld(null)}>
      <p>{texts.text || LEAVE_GUARD_TEXTS.text}</p>
      <div className="people-dialog-actions">
        <button type="button" className="people-button" onClick={() => setHeld(null)}>
          {texts.keep || LEAVE_GUARD_TEXTS.keep}
        </button>
        <button type="button" className="people-button secondary" onClick={discard}>
          {texts.discard || LEAVE_GUARD_TEXTS.discard}
        </button>
      </div>
    </CommunityDialog>
  ) : null;

  return { guard, setDirty, setPending, dialog, flags };
}
