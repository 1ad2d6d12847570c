// @vitest-environment happy-dom
// The confirmed-change decisions, and the hook driven by a scripted request function.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement as h, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { neverSentError, parseCommunityError } from '../kit/communityErrors.js';
import { CommunityAccessContext } from './CommunityAccessContext.js';
import { RECEIPT_MISMATCH, changeAccess, keptAfterFailure, receiptMismatch } from './confirmedChange.js';
import { useConfirmedChange } from './useConfirmedChange.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const serviceFailure = (status, code = 'request_failed') =>
  parseCommunityError(JSON.stringify({ message: `Refused with ${status}.`, status, code }));

describe('which failures keep the request', () => {
  const record = { action: 'follow', payload: { requestKey: 'new' }, hash: 'h' };
  const before = { action: 'follow', payload: { requestKey: 'old' }, hash: 'g' };
  const failures = {
    'no status': new Error('Could not reach community profiles. Your unsaved draft is kept in this window.'),
    '503': serviceFailure(503),
    'receipt mismatch': receiptMismatch(),
    '404': serviceFailure(404, 'not_found'),
    '400': serviceFailure(400),
    'never sent': neverSentError('Creator workspaces need an internet connection. Turn off offline mode in Settings to reconnect.'),
    'the core refusing before sending': new Error('Library busy.'),
  };
  // kept: the new record; none: nothing kept; before: what was kept before the attempt.
  it.each([
    ['send', 'no status', 'kept'], ['retry', 'no status', 'kept'], ['check', 'no status', 'kept'],
    ['send', '503', 'kept'], ['retry', '503', 'kept'], ['check', '503', 'kept'],
    ['send', 'receipt mismatch', 'kept'], ['retry', 'receipt mismatch', 'kept'], ['check', 'receipt mismatch', 'kept'],
    ['send', '404', 'none'], ['retry', '404', 'before'], ['check', '404', 'kept'],
    ['send', '400', 'none'], ['retry', '400', 'before'], ['check', '400', 'before'],
    ['send', 'never sent', 'none'], ['retry', 'never sent', 'before'], ['check', 'never sent', 'before'],
    ['send', 'the core refusing before sending', 'none'], ['check', 'the core refusing before sending', 'before'],
  ])('%s failing with %s: %s', (mode, failure, expected) => {
    const outcome = keptAfterFailure(mode, failures[failure], record, mode === 'send' ? null : before);
    expect(outcome).toBe({ kept: record, none: null, before: mode === 'send' ? null : before }[expected]);
  });

  it('says the mismatch as a 409 with its own code', () => {
    expect([receiptMismatch().message, receiptMismatch().status, receiptMismatch().code]).toEqual([RECEIPT_MISMATCH, 409, 'receipt_mismatch']);
  });
});

describe('who may send or check', () => {
  it.each([
    ['the page has read the same account', { canRead: true, accountKey: 'a' }, true, 'a', { mayCheck: true, available: true, suspended: false }],
    ['the page is checking the account', { canRead: false, accountKey: 'a' }, true, 'a', { mayCheck: false, available: true, suspended: true }],
    ['the page reads another account', { canRead: true, accountKey: 'b' }, true, 'b', { mayCheck: false, available: false, suspended: true }],
    ['outside a page, screen active', {}, true, 'a', { mayCheck: true, available: true, suspended: false }],
    ['outside a page, screen inactive', {}, false, 'a', { mayCheck: false, available: false, suspended: false }],
    ['no account at all', {}, true, null, { mayCheck: true, available: false, suspended: false }],
    ['the connection dialog is open', { suspended: true, canRead: true, accountKey: 'a' }, true, 'a', { mayCheck: true, available: true, suspended: true }],
  ])('%s', (_, access, active, accountKey, expected) => {
    expect(changeAccess({ access, active, accountKey, original: accountKey === 'b' ? 'a' : accountKey })).toEqual(expected);
  });
});

describe('useConfirmedChange', () => {
  let root;
  let container;
  let hook;
  let setAccount;
  afterEach(async () => {
    await act(async () => root?.unmount());
    container?.remove();
    root = null;
  });

  // The service: each call waits for a scripted answer.
  function scriptedService() {
    const calls = [];
    const request = (action, data) => new Promise((resolve, reject) => calls.push({ action, data, resolve, reject }));
    return { calls, request };
  }

  async function mount(request, extra = {}) {
    const flags = { pending: [], dirty: [], saved: [] };
    function Probe({ accountKey }) {
      hook = useConfirmedChange({ request, accountKey, active: true, onSaved: (reply) => flags.saved.push(reply),
        setPending: (on) => flags.pending.push(on), setDirty: (on) => flags.dirty.push(on), ...extra });
      return hook.feedback;
    }
    function Page() {
      const [accountKey, setKey] = useState('account-a');
      setAccount = setKey;
      return h(CommunityAccessContext.Provider, { value: { connect: () => {}, suspended: false, canRead: true, accountKey } },
        h(Probe, { accountKey }));
    }
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
    await act(async () => root.render(h(Page)));
    return flags;
  }
  // The receipt hash is computed asynchronously before anything is sent.
  const settle = (calls, count) => act(async () => {
    await vi.waitFor(() => expect(calls).toHaveLength(count));
  });
  const SPACE = '7c9e6679-7425-40de-944b-e07fc1f90ae7';

  it('sends once for a double submission and confirms by the receipt', async () => {
    const service = scriptedService();
    const flags = await mount(service.request, { hashRequest: async () => 'hash-1' });
    await act(async () => {
      hook.run('follow', { spaceId: SPACE });
      hook.run('follow', { spaceId: SPACE });
    });
    await settle(service.calls, 1);
    expect(service.calls).toHaveLength(1);
    const { data } = service.calls[0];
    expect(data).toMatchObject({ spaceId: SPACE, accountKey: 'account-a' });
    expect(data.requestKey).toMatch(/^[0-9a-f-]{36}$/);
    await act(async () => service.calls[0].resolve({ action: 'follow', requestHash: 'hash-1', following: true }));
    expect(flags.saved).toEqual([{ action: 'follow', requestHash: 'hash-1', following: true }]);
    expect(flags.pending).toEqual([true, false]);
    expect(hook.uncertain).toBeNull();
  });

  it('sends nothing when a rule refuses the change, and a new key once it is mended', async () => {
    const service = scriptedService();
    await mount(service.request);
    await act(async () => hook.run('report', { spaceId: SPACE, contentVersion: '0'.repeat(32), reason: 'short' }));
    expect(hook.error).toBe('Report reason needs at least 20 characters.');
    expect(service.calls).toHaveLength(0);
    expect(hook.uncertain).toBeNull();
    await act(async () => {
      hook.run('report', { spaceId: SPACE, contentVersion: '0'.repeat(32), reason: 'Spam links all over this page.' });
    });
    await settle(service.calls, 1);
    expect(service.calls.map((call) => call.action)).toEqual(['report']);
  });

  it('keeps a request whose reply came after the account changed, and checks it by its key', async () => {
    const service = scriptedService();
    const flags = await mount(service.request, { hashRequest: async () => 'hash-1' });
    await act(async () => {
      hook.run('follow', { spaceId: SPACE });
    });
    await settle(service.calls, 1);
    await act(async () => setAccount('account-b'));
    await act(async () => service.calls[0].resolve({ action: 'follow', requestHash: 'hash-1' }));
    expect(flags.saved).toEqual([]);
    expect(hook.uncertain?.payload.requestKey).toBe(service.calls[0].data.requestKey);
    expect(flags.dirty).toEqual([true]);
    expect([hook.available, hook.suspended, hook.locked]).toEqual([false, true, true]);
    expect(container.textContent).toContain('Reconnect without losing this request');

    await act(async () => {
      hook.run('follow', { spaceId: SPACE });
    });
    expect(service.calls).toHaveLength(1);
    await act(async () => setAccount('account-a'));
    const check = [...container.querySelectorAll('button')].find((b) => b.textContent === 'Check saved result');
    await act(async () => check.click());
    expect(service.calls[1]).toMatchObject({ action: 'request', data: { key: service.calls[0].data.requestKey } });
    await act(async () => service.calls[1].resolve({ action: 'follow', requestHash: 'hash-1' }));
    expect(flags.saved).toHaveLength(1);
    expect(hook.uncertain).toBeNull();
  });
});
