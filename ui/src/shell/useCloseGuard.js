// The window's close request passes through the leave guard: without a guard the window closes
// at once, with one the guard decides.
import { useEffect } from 'react';
import { failureText, invoke, native } from '../host/bridge.js';

export function useCloseGuard(guards, setError) {
  useEffect(() => {
    if (!native) return undefined;
    let ended = false;
    let unsubscribe = null;
    import('../host/window.js')
      .then(({ onCloseRequested }) => {
        const stop = onCloseRequested((event) => {
          event.preventDefault();
          guards.run(() => {
            invoke('close_launcher_window').catch((failure) => setError(failureText(failure)));
          });
        });
        if (ended) stop();
        else unsubscribe = stop;
      })
      // A page torn down before the module arrived has nobody left to tell.
      .catch(() => ended || setError('Window close protection is unavailable. Save your changes before closing.'));
    return () => {
      ended = true;
      unsubscribe?.();
    };
  }, [guards, setError]);
}
