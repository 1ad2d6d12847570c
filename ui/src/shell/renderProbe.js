// For the Vitest files that count renders: a stand-in for the developer tools' hook, which React
// calls after every commit. Import it before anything that loads react-dom. A component rendered
// in a commit is one whose fiber did work in it; a subtree React skipped keeps the very fiber
// objects of the commit before, so those are told apart by identity.
const PERFORMED_WORK = 1;
const FUNCTION_TAGS = new Set([0, 11, 14, 15]); // function, forwardRef, memo, simple memo

const probe = { renders: [], commits: [], previous: new Set() };

function nameOf(fiber) {
  const type = fiber.type?.type || fiber.type?.render || fiber.type;
  return type?.displayName || type?.name || 'Anonymous';
}

// `within` lists the components around a node, outermost first.
function walk(fiber, seen, within) {
  for (let node = fiber; node; node = node.sibling) {
    seen.add(node);
    const component = FUNCTION_TAGS.has(node.tag)
      ? { name: nameOf(node), type: node.elementType, props: node.memoizedProps }
      : null;
    if (component && (node.flags & PERFORMED_WORK) && !probe.previous.has(node)) {
      probe.renders.push({ ...component, within });
    }
    if (node.child) walk(node.child, seen, component ? [...within, component] : within);
  }
}

globalThis.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
  supportsFiber: true,
  isDisabled: false,
  renderers: new Map(),
  inject: () => 1,
  checkDCE: () => {},
  onScheduleFiberRoot: () => {},
  onCommitFiberUnmount: () => {},
  onPostCommitFiberRoot: () => {},
  onCommitFiberRoot: (id, root) => {
    const seen = new Set();
    const before = probe.renders.length;
    walk(root.current, seen, []);
    probe.previous = seen;
    probe.commits.push({ rendered: probe.renders.length - before, mounted: countComponents(seen) });
  },
};

function countComponents(fibers) {
  let count = 0;
  for (const fiber of fibers) if (FUNCTION_TAGS.has(fiber.tag)) count += 1;
  return count;
}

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
 * memo wrapper of a memoised one), props and the components around each.
 */
export function takeRenders() {
  const renders = probe.renders;
  probe.renders = [];
  return renders;
}
