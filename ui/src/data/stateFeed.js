// The page's copy of the core's state, kept current by `snapshot` reads that say what it holds:
// the core sends the whole state at first, then the steps that make the page's copy the newest
// (see the bridge's header). Reads go one at a time, each from the state the last one left, so a
// reply's steps always meet the state they were made for.
import { UNAPPLIABLE, applySnapshot, applyStateChanges, createEmptyState } from './state.js';

/**
 * `invoke` is the bridge's. `read({ shown, includeReleases, poll, onChange })` resolves with the
 * state to show once the read is in, or null when nothing is new: the window's poll answered by
 * its last reply, a read older than a command's effect, or a polling tick while a read is on
 * its way. `shown` is what the page shows now: a whole state keeps its unchanged parts.
 */
export function createStateFeed(invoke) {
  // What the page holds: the run and version of the core's last reply taken, and that state.
  let held = null;
  let lastReply;
  let inFlight = null;

  const take = (reply, shown) => {
    if (!reply || typeof reply !== 'object' || typeof reply.run !== 'string') throw UNAPPLIABLE;
    if (reply.since === null || reply.since === undefined) {
      return applySnapshot(shown ?? held?.state ?? createEmptyState(), reply.state);
    }
    if (!held || held.run !== reply.run || held.version !== reply.since) throw UNAPPLIABLE;
    return applyStateChanges(held.state, reply.changes);
  };

  const readOnce = async ({ shown, includeReleases, poll, onChange }, again = true) => {
    const holds = held ? { run: held.run, version: held.version } : {};
    const reply = await invoke('snapshot', { includeReleases, holds }, { poll, onChange, current: true });
    if (reply === undefined || reply === lastReply) return null;
    lastReply = reply;
    let state;
    try {
      state = take(reply, shown);
    } catch (failure) {
      if (failure !== UNAPPLIABLE || !again) throw failure;
      // What the page holds is no longer what the core knows it holds: it asks for the whole.
      held = null;
      return readOnce({ shown, includeReleases: true, poll: false, onChange }, false);
    }
    held = { run: reply.run, version: reply.version, state };
    return state;
  };

  const read = (options) => {
    if (options.poll && inFlight) return Promise.resolve(null);
    const run = (inFlight ?? Promise.resolve()).catch(() => {}).then(() => readOnce(options));
    inFlight = run;
    run.then(
      () => inFlight === run && (inFlight = null),
      () => inFlight === run && (inFlight = null),
    );
    return run;
  };

  return { read };
}
