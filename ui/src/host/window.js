// The host's window module: the close request of the page's own window, and whether that window
// is shown. The desktop host dispatches a cancelable "dorvo:close-requested" event before it
// closes; when the page prevents it, the page decides and asks the core to close the window
// itself. It also dispatches "dorvo:window-visibility" (detail { visible }) when its window is
// minimised or hidden and when it is shown again.

export function onCloseRequested(handler) {
  const listener = (event) => handler(event);
  window.addEventListener('dorvo:close-requested', listener);
  return () => window.removeEventListener('dorvo:close-requested', listener);
}

let shown = true;
const visibilityListeners = new Set();
if (typeof window !== 'undefined') {
  window.addEventListener('dorvo:window-visibility', (event) => {
    shown = event.detail?.visible !== false;
    visibilityListeners.forEach((listener) => listener());
  });
}

/** False while the host's window is minimised or hidden; true without a desktop host. */
export const windowShown = () => shown;

export function onWindowVisibility(listener) {
  visibilityListeners.add(listener);
  return () => visibilityListeners.delete(listener);
}
