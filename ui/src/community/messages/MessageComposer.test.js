// @vitest-environment happy-dom
// The message composer on its own: Enter sends outside an input-method composition, the body is
// capped in code points, and a reply that is not the typed message keeps the exact request.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { MessageComposer } from './MessageComposer.jsx';

vi.mock('../../host/bridge.js', () => ({ invoke: () => Promise.resolve(null), failureText: (failure) => String(failure) }));
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root;
let container;
const draft = { id: 'd1', accountKey: 'account-a', displayName: 'Ann Lee', conversationId: 'conv-1', identitySharedBySelf: true };
async function render(request, props = {}) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(h(MessageComposer, { draft, accountKey: 'account-a', profile: { dmPolicy: 'everyone' }, request, ...props })));
  return container.querySelector('textarea');
}
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
});
const setValue = async (area, value) => {
  const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
  setter.call(area, value);
  await act(async () => area.dispatchEvent(new Event('input', { bubbles: true })));
};
const press = (area, init) => act(async () => area.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true, ...init })));
const button = () => container.querySelector('button[type="submit"]');

describe('MessageComposer', () => {
  it('sends on Enter, not on Shift+Enter or while composing, and clears once the reply is the message', async () => {
    const request = vi.fn(async (action, data) => ({ id: 'm1', conversationId: 'conv-1', body: data.body.trim(), projectId: '' }));
    const onSaved = vi.fn();
    const area = await render(request, { onSaved });
    await setValue(area, '  Hello there  ');
    await press(area, { shiftKey: true });
    await press(area, { isComposing: true });
    expect(request).not.toHaveBeenCalled();
    await press(area, {});
    expect(request).toHaveBeenCalledTimes(1);
    expect(request.mock.calls[0][0]).toBe('send');
    expect(request.mock.calls[0][1]).toMatchObject({ conversationId: 'conv-1', body: '  Hello there  ', accountKey: 'account-a' });
    expect(onSaved).toHaveBeenCalledWith({ id: 'm1', conversationId: 'conv-1', body: 'Hello there', projectId: '' }, 'account-a');
    expect(area.value).toBe('');
  });

  it('refuses the 4,001st code point and counts emoji as one', async () => {
    const area = await render(vi.fn());
    await setValue(area, '🎮'.repeat(4000));
    expect(container.querySelector('label').textContent).toBe('Message 4000/4000');
    await setValue(area, `${'🎮'.repeat(4000)}a`);
    expect(area.value).toBe('🎮'.repeat(4000));
  });

  it('keeps the exact request when the reply is not the typed message and nothing saved matches', async () => {
    const request = vi.fn(async (action) => {
      if (action === 'send') return { id: 'm1', conversationId: 'conv-1', body: 'something else' };
      throw Object.assign(new Error('No saved result has this key.'), { status: 404 });
    });
    const area = await render(request);
    await setValue(area, 'Hello there');
    await act(async () => button().click());
    expect(request.mock.calls.map(([action]) => action)).toEqual(['send', 'request']);
    expect(request.mock.calls[1][1]).toEqual({ key: request.mock.calls[0][1].requestKey });
    expect(button().textContent).toBe('Retry same message');
    expect(area.readOnly).toBe(true);
    expect(container.textContent).toContain('The saved message could not be confirmed. Keep this request for recovery.');
    await act(async () => button().click());
    expect(request.mock.calls[2][1].requestKey).toBe(request.mock.calls[0][1].requestKey);
  });
});
