// The host's window module, loaded on demand: the close request of the page's own window.
// The desktop host dispatches a cancelable "dorvo:close-requested" event before it closes; when
// the page prevents it, the page decides and asks the core to close the window itself.

export function onCloseRequested(handler) {
  const listener = (event) => handler(event);
  window.addEventListener('dorvo:close-requested', listener);
  return () => window.removeEventListener('dorvo:close-requested', listener);
}
