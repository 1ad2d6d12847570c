// @vitest-environment happy-dom
// The action dialog on its own: how much text a report and a decision need, an account change
// that stops it, and what a failure leaves: a found saved result, a final refusal or a kept request.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { MessageActionDialog } from './MessageActionDialog.jsx';

vi.mock('../../host/bridge.js', () => ({ invoke: () => Promise.resolve(null), failureText: (failure) => String(failure) }));
globalThis.IS_REACT_ACT_ENVIRONMENT = true;
HTMLDialogElement.prototype.showModal ??= function showModal() { this.setAttribute('open', ''); };
HTMLDialogElement.prototype.close ??= function close() { this.removeAttribute('open'); };

let root;
let container;
const report = { type: 'report', payload: { messageId: 'm1' }, accountKey: 'account-a', requestKey: 'key-1', message: { body: 'Hello' } };
const moderate = { type: 'moderate', payload: { reportId: 'r1', revision: 1, decision: 'resolve' }, accountKey: 'account-a', requestKey: 'key-2',
  report: { body: 'Hello', reason: 'Spam' } };
async function render(action, request, props = {}) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  const onDone = vi.fn();
  await act(async () => root.render(h(MessageActionDialog, { action, accountKey: 'account-a', request, onClose: vi.fn(), onDone, ...props })));
  return onDone;
}
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
});
const type = async (value) => {
  const area = container.querySelector('textarea');
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, value);
  await act(async () => area.dispatchEvent(new Event('input', { bubbles: true })));
};
const submit = () => container.querySelector('button[type="submit"]');
const failure = (status, code) => Object.assign(new Error('It did not work.'), status ? { status, code } : {});

describe('MessageActionDialog', () => {
  it.each([
    ['report', report, 19, true], ['report', report, 20, false], ['decision', moderate, 9, true], ['decision', moderate, 10, false],
  ])('a %s with %#: the button disabled is %s', async (name, action, length, disabled) => {
    await render(action, vi.fn());
    await type('x'.repeat(length));
    expect(submit().disabled).toBe(disabled);
  });

  it('stops once another account is connected', async () => {
    await render(report, vi.fn(), { accountKey: 'account-b' });
    expect(container.textContent).toContain('Your account changed. Reconnect the account that opened this action, or discard the draft before starting another.');
    expect(submit().disabled).toBe(true);
  });

  it.each([
    ['a saved result of the expected state', failure(), { state: 'reported' }, 'done'],
    ['a final refusal', failure(409, 'stale'), null, 'editable'],
    ['an unknown outcome', failure(503, 'unavailable'), null, 'kept'],
    ['a reused request key', failure(409, 'request_changed'), { state: 'reported' }, 'editable'],
  ])('after %s', async (name, sendFailure, saved, outcome) => {
    const request = vi.fn(async (action) => {
      if (action === 'report') throw sendFailure;
      if (saved) return saved;
      throw failure(404, 'not_found');
    });
    const onDone = await render(report, request);
    await type('Keeps asking for my account password.');
    await act(async () => submit().click());
    const lookedUp = request.mock.calls.some(([action]) => action === 'request');
    expect(lookedUp).toBe(sendFailure.code !== 'request_changed');
    if (outcome === 'done') {
      expect(onDone).toHaveBeenCalledWith({ state: 'reported', replayed: true }, 'account-a');
      return;
    }
    expect(onDone).not.toHaveBeenCalled();
    expect(container.textContent).toContain('It did not work.');
    expect(submit().textContent).toBe(outcome === 'kept' ? 'Retry same action' : 'Send private report');
    expect(container.querySelector('textarea').readOnly).toBe(outcome === 'kept');
    if (outcome === 'kept') {
      await act(async () => submit().click());
      const sends = request.mock.calls.filter(([action]) => action === 'report');
      expect(sends[1][1]).toEqual(sends[0][1]);
      expect(sends[0][1]).toMatchObject({ messageId: 'm1', reason: 'Keeps asking for my account password.', requestKey: 'key-1', accountKey: 'account-a' });
    }
  });
});
