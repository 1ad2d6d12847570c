// Opening the web service's own pages (a portal, a member's profile) through the core's opener:
// the failure's text is kept for the screen to show until the next attempt.
import { useCallback, useState } from 'react';
import { invoke, failureText } from '../../host/bridge.js';

export function usePortalCommand() {
  const [portalError, setPortalError] = useState('');
  const portal = useCallback((command, args = {}) => {
    setPortalError('');
    invoke(command, args).catch((failure) => setPortalError(failureText(failure)));
  }, []);
  const onOpenProfile = useCallback((handle) => portal('open_people_profile', { handle }), [portal]);
  return { portal, portalError, onOpenProfile };
}
