// The curators screen's two request functions: the curators area, whose project pictures become
// the page's own artwork, and the creators area for a guide's branding and team tools.
import { createCommunityRequest } from '../kit/communityRequest.js';
import { parseCommunityError } from '../kit/communityErrors.js';
import { communityArtwork } from '../projectArtwork.js';

export const CURATORS_AREA = {
  command: 'curator_request',
  withoutHost: 'Open Dorvo or the website to use Curator guides.',
  offline: 'Curator guides need an internet connection. Turn off offline mode in Settings to reconnect.',
  rejection: parseCommunityError,
};

const TOOLS_REFUSAL = 'Reconnect online in Dorvo to use workspace branding and teams.';
export const CURATOR_TOOLS_AREA = { command: 'creator_request', withoutHost: TOOLS_REFUSAL, offline: TOOLS_REFUSAL, rejection: parseCommunityError };

const MAX_DEPTH = 64;

/**
 * A copy of `value` in which every picture a record names is the page's own artwork of its id:
 * the page's policy refuses remote pictures, so a project without artwork of ours shows none.
 */
export function withOwnArtwork(value, depth = 0) {
  if (depth > MAX_DEPTH || value === null || typeof value !== 'object') return value;
  if (Array.isArray(value)) return value.map((element) => withOwnArtwork(element, depth + 1));
  const copy = {};
  for (const [key, member] of Object.entries(value)) copy[key] = withOwnArtwork(member, depth + 1);
  if (Object.hasOwn(copy, 'thumbnail')) copy.thumbnail = communityArtwork(copy.id);
  return copy;
}

export function createCuratorRequest(options) {
  const request = createCommunityRequest(CURATORS_AREA, options);
  return async (action, data) => withOwnArtwork(await request(action, data));
}

export function createCuratorToolsRequest(options) {
  return createCommunityRequest(CURATOR_TOOLS_AREA, options);
}
