// The browser preview's What's new reads the bundled release snapshot, loaded on first use.
import { useEffect } from 'react';
import { native } from '../host/bridge.js';

export function usePreviewReleases(screen, shell) {
  const { state, setState, setError } = shell;
  const empty = Object.keys(state.releases || {}).length === 0;
  useEffect(() => {
    if (native || screen !== 'news' || !empty) return undefined;
    let current = true;
    import('../generated/releases.js')
      .then((module) => {
        if (current) setState((previous) => ({ ...previous, releases: module.default }));
      })
      .catch(() => current && setError('The bundled release snapshot could not be opened.'));
    return () => {
      current = false;
    };
  }, [screen, empty, setState, setError]);
}
