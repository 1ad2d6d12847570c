// Opening the web service's own pages (a portal, a member's profile, a community project) through
// the core's opener: the failure's text is kept for the screen to show until the next attempt.
import { useCallback, useState } from 'react';
import { invoke, failureText } from '../../host/bridge.js';
import { CATALOGUE_IDS } from '../../data/catalogue.js';

export function usePortalCommand({ onOpenGame } = {}) {
  const [portalError, setPortalError] = useState('');
  const portal = useCallback((command, args = {}) => {
    setPortalError('');
    invoke(command, args).catch((failure) => setPortalError(failureText(failure)));
  }, []);
  // Any opening work: a thrown Error shows its message, a refused command its text.
  const run = useCallback((work) => {
    setPortalError('');
    Promise.resolve().then(work).catch((failure) => setPortalError(failure instanceof Error ? failure.message : failureText(failure)));
  }, []);
  const onOpenProfile = useCallback((handle) => portal('open_people_profile', { handle }), [portal]);
  // A launcher project opens its game page; any other its page on the web service.
  const openProject = useCallback((gameId) => run(() => (CATALOGUE_IDS.has(gameId)
    ? onOpenGame?.(gameId) : invoke('open_catalogue_project', { gameId }))), [run, onOpenGame]);
  const openProfileShowingErrors = useCallback((handle) => run(() => invoke('open_people_profile', { handle })), [run]);
  return { portal, portalError, setPortalError, run, onOpenProfile, openProject, openProfileShowingErrors };
}
