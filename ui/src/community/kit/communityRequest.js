// The request function of a community page: one per area, refusing without the host and in
// offline mode before anything is sent, and turning the core's rejection into an Error.
import { invoke } from '../../host/bridge.js';
import { neverSentError, parseCommunityError } from './communityErrors.js';

const asError = (value) => (value instanceof Error ? value : new Error(typeof value === 'string' ? value : String(value)));

export const COMMUNITY_AREAS = {
  people: {
    command: 'hub_request',
    withoutHost: 'Open Dorvo to connect your community profile, or visit the People page on the website.',
    offline: 'Community profiles need an internet connection. Turn off offline mode in Settings to reconnect.',
    rejection: asError,
  },
  friends: {
    command: 'friend_request',
    withoutHost: 'Open Dorvo or the website to use Friends.',
    offline: 'Friends need an internet connection. Turn off offline mode in Settings to reconnect.',
    rejection: parseCommunityError,
  },
  messages: {
    command: 'message_request',
    withoutHost: 'Open Dorvo or the website to use Messages.',
    offline: 'Messages need an internet connection. Turn off offline mode in Settings to reconnect.',
    rejection: parseCommunityError,
  },
  discussions: {
    command: 'forum_request',
    withoutHost: 'Open Dorvo or the website to use community discussions.',
    offline: 'Discussions need an internet connection. Turn off offline mode in Settings to reconnect.',
    rejection: asError,
  },
};

/**
 * `request(action, data)` for `area` of COMMUNITY_AREAS (or a record of the same shape).
 * `command` overrides the area's command: the avatar reads of a page go to `hub_request`
 * with that page's refusals.
 */
export function createCommunityRequest(area, { native, offline, command } = {}) {
  const rules = typeof area === 'string' ? COMMUNITY_AREAS[area] : area;
  const name = command || rules.command;
  return async function request(action, data = {}) {
    if (!native) throw neverSentError(rules.withoutHost);
    if (offline) throw neverSentError(rules.offline);
    try {
      return await invoke(name, { action, data: data ?? {} });
    } catch (failure) {
      const error = rules.rejection(failure);
      // The bridge's own refusal (no host answered) never reached the service either.
      if (failure instanceof Error) error.neverSent = true;
      return Promise.reject(error);
    }
  };
}
