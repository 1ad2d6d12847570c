// @vitest-environment happy-dom
// The dialog form of a confirmed change: consent gates the confirm button, and a kept request
// holds the dialog open until its outcome is known.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { CommunityAccessContext } from './CommunityAccessContext.js';
import { ConfirmChangeDialog } from './ConfirmChangeDialog.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let root;
let container;
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
});
const button = (name) => [...container.querySelectorAll('button')].find((b) => b.textContent === name || b.getAttribute('aria-label') === name);

async function open(request, props = {}) {
  const onClose = vi.fn();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  const access = { connect: null, suspended: false, canRead: true, accountKey: 'account-a' };
  await act(async () => root.render(h(CommunityAccessContext.Provider, { value: access },
    h(ConfirmChangeDialog, { title: 'Submit this page?', action: 'follow', payload: { spaceId: 's' }, confirmLabel: 'Submit page',
      request, accountKey: 'account-a', active: true, hashRequest: async () => 'h', onClose, ...props }, h('p', null, 'Content')))));
  return onClose;
}

describe('ConfirmChangeDialog', () => {
  it('keeps the confirm button off until the consent box is ticked', async () => {
    await open(async () => ({ action: 'follow', requestHash: 'h' }), { requireConsent: 'I agree to publish this page.' });
    const consent = container.querySelector('input[type="checkbox"]');
    expect(consent.closest('label').textContent).toBe('I agree to publish this page.');
    expect(button('Submit page').disabled).toBe(true);
    await act(async () => consent.click());
    expect(button('Submit page').disabled).toBe(false);
  });

  it('cannot be closed while a request is kept, and closes again once it is confirmed', async () => {
    let answer = () => Promise.reject(Object.assign(new Error('The service is busy.'), { status: 503 }));
    const onSaved = vi.fn();
    const onClose = await open((...args) => answer(...args), { onSaved });
    await act(async () => container.querySelector('form').requestSubmit());
    await vi.waitFor(() => expect(container.textContent).toContain('The result has not been confirmed.'));
    expect([button('Cancel').disabled, button('Close dialog').disabled, button('Submit page').disabled]).toEqual([true, true, true]);
    expect(container.querySelector('fieldset').disabled).toBe(true);
    answer = async () => ({ action: 'follow', requestHash: 'h' });
    await act(async () => button('Retry original request').click());
    await vi.waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(button('Cancel').disabled).toBe(false);
    await act(async () => button('Cancel').click());
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
