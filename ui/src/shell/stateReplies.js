// For tests: the core's reply to a state read that sends the whole of `state` (see
// data/stateFeed.js), the very same reply for the same state object, as the window answers a
// poll while nothing has moved.
const replies = new WeakMap();
let version = 0;

export function wholeStateReply(state) {
  if (state === null || typeof state !== 'object') return state;
  if (!replies.has(state)) replies.set(state, { run: 'tests', version: (version += 1), since: null, state });
  return replies.get(state);
}
