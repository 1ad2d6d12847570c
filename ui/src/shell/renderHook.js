// The counting hook the render tests install: a stand-in for the developer tools' hook, which
// React calls after every commit. A component rendered in a commit is one whose fiber did work in
// it; a subtree React skipped keeps the very fiber objects of the commit before, so those are
// told apart by identity. The browser tests install it in the served page before its script
// runs: the function goes to the page as its source text, so it uses nothing from outside itself,
// and as the page's names are minified there, each render also names the first element it drew.

/** Installs the hook on `scope` and returns the probe it fills, also kept as `scope.__renderProbe`. */
export function installRenderProbe(scope) {
  const PERFORMED_WORK = 1;
  const FUNCTION_TAGS = new Set([0, 11, 14, 15]); // function, forwardRef, memo, simple memo
  const HOST_COMPONENT = 5;
  const probe = { renders: [], commits: [], previous: new Set() };

  const nameOf = (fiber) => {
    const type = fiber.type?.type || fiber.type?.render || fiber.type;
    return type?.displayName || type?.name || 'Anonymous';
  };
  // "svg", "button.button.secondary": the first element under a component, or '' for none.
  const drawn = (fiber) => {
    for (let node = fiber.child; node; node = node.child) {
      if (node.tag === HOST_COMPONENT) {
        const classes = typeof node.memoizedProps?.className === 'string' ? node.memoizedProps.className.trim() : '';
        return [node.type, ...(classes ? classes.split(/\s+/) : [])].join('.');
      }
    }
    return '';
  };
  // `within` lists the components around a node, outermost first.
  const walk = (fiber, seen, within) => {
    for (let node = fiber; node; node = node.sibling) {
      seen.add(node);
      const component = FUNCTION_TAGS.has(node.tag)
        ? { name: nameOf(node), type: node.elementType, props: node.memoizedProps }
        : null;
      if (component && (node.flags & PERFORMED_WORK) && !probe.previous.has(node)) {
        probe.renders.push({ ...component, drawn: drawn(node), within });
      }
      if (node.child) walk(node.child, seen, component ? [...within, component] : within);
    }
  };
  const countComponents = (fibers) => {
    let count = 0;
    for (const fiber of fibers) if (FUNCTION_TAGS.has(fiber.tag)) count += 1;
    return count;
  };

  scope.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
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
  scope.__renderProbe = probe;
  return probe;
}
