// Whether the desktop window is shown: a page that loads while it is minimised asks the host, and
// an event from the host that comes before the answer is the newer word.
import { afterEach, expect, it, vi } from 'vitest';

function desktopWindow() {
  const events = new EventTarget();
  let answer;
  const answered = new Promise((resolve) => (answer = resolve));
  const sent = [];
  return {
    sent,
    answer,
    __DORVO_NATIVE__: true,
    location: { search: '' },
    addEventListener: events.addEventListener.bind(events),
    removeEventListener: events.removeEventListener.bind(events),
    dispatchEvent: events.dispatchEvent.bind(events),
    webkit: { messageHandlers: { dorvo: { postMessage: async (text) => (sent.push(JSON.parse(text)), answered) } } },
  };
}

async function loadWindow(windowLike) {
  vi.resetModules();
  vi.stubGlobal('window', windowLike);
  return import('./window.js');
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const visibility = (visible) => new CustomEvent('dorvo:window-visibility', { detail: { visible } });

afterEach(() => {
  vi.unstubAllGlobals();
});

it.each([
  ['a window minimised before the page loaded', '{"ok":false}', false],
  ['a shown window', '{"ok":true}', true],
  ['a host that cannot say', '{"error":"The launcher is not ready."}', true],
])('asks the host once how the window stands: %s', async (_, reply, shown) => {
  const win = desktopWindow();
  const module = await loadWindow(win);
  const told = vi.fn();
  module.onWindowVisibility(told);
  expect(win.sent).toEqual([{ command: 'plugin:window|is_visible', args: {} }]);
  win.answer(reply);
  await settle();
  expect(module.windowShown()).toBe(shown);
  expect(told).toHaveBeenCalledTimes(shown ? 0 : 1);
});

it('keeps an event that came before the answer', async () => {
  const win = desktopWindow();
  const module = await loadWindow(win);
  win.dispatchEvent(visibility(true));
  win.answer('{"ok":false}');
  await settle();
  expect(module.windowShown()).toBe(true);
  win.dispatchEvent(visibility(false));
  expect(module.windowShown()).toBe(false);
});

it('asks nothing without a desktop host', async () => {
  const win = { ...desktopWindow(), __DORVO_NATIVE__: false };
  const module = await loadWindow(win);
  expect(win.sent).toEqual([]);
  expect(module.windowShown()).toBe(true);
});
