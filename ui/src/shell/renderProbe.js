// For the Vitest files that count renders: the counting hook (renderHook.js) on this realm.
// Import it before anything that loads react-dom.
import { installRenderProbe } from './renderHook.js';

const probe = installRenderProbe(globalThis);

/**
 * The commits since the last call, each with the number of components it rendered and the
 * number of components mounted after it.
 */
export function takeCommits() {
  const commits = probe.commits;
  probe.commits = [];
  return commits;
}

/**
 * The components rendered since the last call: name, type (what the element was made with, the
 * memo wrapper of a memoised one), props, the first element it drew and the components around
 * each.
 */
export function takeRenders() {
  const renders = probe.renders;
  probe.renders = [];
  return renders;
}
