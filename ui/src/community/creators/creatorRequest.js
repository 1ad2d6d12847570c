// The creators area's request function: the kit's refusals without the host and offline, the
// core's JSON failures read with status and code, and the service's project pictures replaced by
// the page's own artwork before anything is shown.
import { createCommunityRequest } from '../kit/communityRequest.js';
import { parseCommunityError } from '../kit/communityErrors.js';
import { withCommunityArtwork } from '../projectArtwork.js';

export const CREATORS_AREA = {
  command: 'creator_request',
  withoutHost: 'Open Dorvo or the website to use Creator workspaces.',
  offline: 'Creator workspaces need an internet connection. Turn off offline mode in Settings to reconnect.',
  rejection: parseCommunityError,
};

const withArtwork = (projects) => (Array.isArray(projects) ? projects.map(withCommunityArtwork) : projects);

/** A reply with the page's own pictures for its projects (`projects` replies and storefronts). */
export function withOwnArtwork(action, reply) {
  if (!reply || typeof reply !== 'object') return reply;
  if (action === 'projects' && Array.isArray(reply.items)) return { ...reply, items: withArtwork(reply.items) };
  if (reply.storefront && typeof reply.storefront === 'object') {
    return { ...reply, storefront: { ...reply.storefront, projects: withArtwork(reply.storefront.projects) } };
  }
  return reply;
}

export function createCreatorsRequest({ native, offline }) {
  const send = createCommunityRequest(CREATORS_AREA, { native, offline });
  return async (action, data = {}) => withOwnArtwork(action, await send(action, data));
}
