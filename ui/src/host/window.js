// The host's window module: the close request of the page's own window, and whether that window
// is shown. The desktop host dispatches a cancelable "dorvo:close-requested" event before it
// closes; when the page prevents it, the page decides and asks the core to close the window
// itself. It also dispatches "dorvo:window-visibility" (detail { visible }) when its window is
// minimised or hidden and when it is shown again. A page that loads while the window is already
// minimised has heard no such event, so it asks the desktop host once how the window stands.
import { desktopHost, invoke } from './bridge.js';

export function onCloseRequested(handler) {
  const listener = (event) => handler(event);
  window.addEventListener('dorvo:close-requested', listener);
  return () => window.removeEventListener('dorvo:close-requested', listener);
}

let shown = true;
let heard = false;
const visibilityListeners = new Set();
const tell = (visible) => {
  shown = visible;
  visibilityListeners.forEach((listener) => listener());
};
if (typeof window !== 'undefined') {
  window.addEventListener('dorvo:window-visibility', (event) => {
    heard = true;
    tell(event.detail?.visible !== false);
  });
}
if (desktopHost) {
  // An event that comes before the answer is newer than it.
  invoke('plugin:window|is_visible').then(
    (visible) => {
      if (!heard && visible === false) tell(false);
    },
    () => {},
  );
}

/** False while the host's window is minimised or hidden; true without a desktop host. */
export const windowShown = () => shown;

export function onWindowVisibility(listener) {
  visibilityListeners.add(listener);
  return () => visibilityListeners.delete(listener);
}
