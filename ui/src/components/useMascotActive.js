// Whether a mascot on screen may move: motion is allowed, the document is visible, the desktop
// window is neither minimised nor hidden, and the mascot itself is in view.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { useMascotMotion, usePageVisible } from '../mascot/motion.js';
import { onWindowVisibility, windowShown } from '../host/window.js';

function useInView(ref) {
  const [inView, setInView] = useState(true);
  useEffect(() => {
    if (typeof IntersectionObserver === 'undefined' || !ref.current) return undefined;
    const observer = new IntersectionObserver((items) => setInView(items.some((item) => item.isIntersecting)));
    observer.observe(ref.current);
    return () => observer.disconnect();
  }, [ref]);
  return inView;
}

export function useMascotActive(ref, animated = true) {
  const motion = useMascotMotion();
  const pageVisible = usePageVisible();
  const windowVisible = useSyncExternalStore(onWindowVisibility, windowShown, () => true);
  const inView = useInView(ref);
  return Boolean(motion && animated && inView && pageVisible && windowVisible);
}
