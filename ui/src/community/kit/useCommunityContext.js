// What a community page takes from the shell: whether a host is there, the settings (offline
// mode) and the leave-guard registration; plus its area's request functions built from them.
import { useMemo } from 'react';
import { useActions, useViewPart } from '../../view/context.js';
import { createCommunityRequest } from './communityRequest.js';

export function useCommunityContext() {
  // Only the two flags a community page follows: a poll that changes neither renders nothing of it.
  const { native, offline } = useViewPart((view) => ({ native: Boolean(view?.native), offline: Boolean(view?.settings?.offline) }));
  const actions = useActions();
  const settings = useMemo(() => ({ offline }), [offline]);
  return { native, settings, registerLeaveGuard: actions?.registerLeaveGuard || null };
}

/** {request, avatarRequest} of `area`: avatars go through the profiles area with the page's refusals. */
export function useCommunityRequests(area) {
  const { native, settings } = useCommunityContext();
  const offline = Boolean(settings.offline);
  return useMemo(() => ({
    request: createCommunityRequest(area, { native, offline }),
    avatarRequest: createCommunityRequest(area, { native, offline, command: 'hub_request' }),
  }), [area, native, offline]);
}
