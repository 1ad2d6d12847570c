// List helpers shared by the community pages.

/** A list from the service, or an empty one. */
export const listOf = (value) => (Array.isArray(value) ? value : []);

/** The records of a list from the service: anything that is not an object is dropped. */
export const recordsOf = (value) => listOf(value).filter((item) => item && typeof item === 'object');

/** The identifiers in a list from the service: anything that is not a string is dropped. */
export const idsOf = (value) => listOf(value).filter((id) => typeof id === 'string');

/** The first list keyed by `key`; each record of the second replaces its namesake in place or is appended. */
export function mergeById(first, second, key = 'id') {
  const merged = new Map();
  for (const record of first || []) merged.set(record?.[key], record);
  for (const record of second || []) merged.set(record?.[key], record);
  return [...merged.values()];
}

/** The Friends page's four lists, in the order of its tabs. */
export const FRIEND_VIEWS = [
  { key: 'friends', label: 'All friends' },
  { key: 'incoming', label: 'Incoming requests' },
  { key: 'outgoing', label: 'Sent requests' },
  { key: 'blocked', label: 'Blocked members' },
];

/** A fresh identifier for a mutation, so a repeated request reads as the same action. */
export const newRequestKey = () => crypto.randomUUID();
