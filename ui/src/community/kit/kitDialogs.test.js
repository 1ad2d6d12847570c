// @vitest-environment happy-dom
// The kit's dialog, leave guard and connection dialog, rendered on their own.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement as h, useEffect } from 'react';
import { createRoot } from 'react-dom/client';
import { click, type } from '../../shell/mountInShell.js';
import { CommunityDialog } from './CommunityDialog.jsx';
import { useCommunityLeaveGuard } from './useCommunityLeaveGuard.jsx';
import { CommunityConnectionDialog } from './CommunityConnectionDialog.jsx';
import { ExternalLink } from './ExternalLink.jsx';

const host = vi.hoisted(() => ({ calls: [], answer: () => Promise.resolve(null) }));
vi.mock('../../host/bridge.js', () => ({
  desktopHost: false,
  invoke: (command, args) => {
    host.calls.push([command, args]);
    return host.answer(command, args);
  },
  failureText: (failure) => String(failure),
}));

let root;
let container;
async function render(element) {
  if (!root) {
    container = document.createElement('div');
    document.body.append(container);
    root = createRoot(container);
  }
  await act(async () => root.render(element));
}
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
  root = null;
  host.calls = [];
});
const button = (name) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === name || b.getAttribute('aria-label') === name);
const escape = async () => {
  await act(async () => document.querySelector('dialog').dispatchEvent(new Event('cancel', { cancelable: true })));
};

describe('CommunityDialog', () => {
  it('takes the focus in, refuses Escape while it may not close, and gives the focus back', async () => {
    const outside = document.createElement('button');
    document.body.append(outside);
    outside.focus();
    const onClose = vi.fn();
    const dialog = (canClose) => h(CommunityDialog, { title: 'Report', onClose, canClose }, h('textarea', { 'aria-label': 'Reason' }));
    await render(dialog(false));
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Reason');
    expect(button('Close dialog').disabled).toBe(true);
    await escape();
    expect(onClose).not.toHaveBeenCalled();
    await render(dialog(true));
    await escape();
    expect(onClose).toHaveBeenCalledTimes(1);
    await render(null);
    expect(document.activeElement).toBe(outside);
    outside.remove();
  });

  it('shown again after a suspension, gives the focus back to the control that had it', async () => {
    const dialog = (suspended) => h(CommunityDialog, { title: 'Submit', onClose: () => {}, suspended },
      h('input', { type: 'checkbox', 'aria-label': 'Consent' }), h('button', { type: 'button' }, 'Submit for review'));
    await render(dialog(false));
    expect(document.activeElement?.getAttribute('aria-label')).toBe('Consent');
    await act(async () => button('Submit for review').focus());
    await render(dialog(true));
    await render(dialog(false));
    expect(document.activeElement).toBe(button('Submit for review'));
  });
});

function Guarded({ register, notify, dirty, pending, onGuard }) {
  const { guard, setDirty, setPending, dialog } = useCommunityLeaveGuard(register, notify, {
    title: 'Keep your report draft?', text: 'Your report has unsaved text.',
  });
  setDirty(dirty);
  setPending(pending);
  useEffect(() => onGuard(guard), [guard, onGuard]);
  return dialog;
}

describe('useCommunityLeaveGuard', () => {
  it('drops a navigation while saving, holds it while dirty, and removes only its own registration', async () => {
    let registered = null;
    const dispose = vi.fn(() => {
      registered = null;
    });
    const register = vi.fn((guard) => {
      registered = guard;
      return dispose;
    });
    const notify = vi.fn();
    const action = vi.fn();
    let guard;
    const view = (dirty, pending) => h(Guarded, { register, notify, dirty, pending, onGuard: (g) => (guard = g) });

    await render(view(false, true));
    expect(registered).toBe(guard);
    await act(async () => guard(action));
    expect(notify).toHaveBeenCalledWith('Please wait for the current change to finish.');
    expect(action).not.toHaveBeenCalled();

    await render(view(true, false));
    await act(async () => guard(action));
    expect(document.querySelector('h2').textContent).toBe('Keep your report draft?');
    await click(button('Keep editing'));
    expect(action).not.toHaveBeenCalled();
    expect(document.querySelector('dialog')).toBeNull();

    await act(async () => guard(action));
    await click(button('Discard draft'));
    expect(action).toHaveBeenCalledTimes(1);

    await render(null);
    expect(dispose).toHaveBeenCalledTimes(1);
    expect(register).not.toHaveBeenCalledWith(null);
  });
});

describe('CommunityConnectionDialog', () => {
  const CODE = 'ab12'.repeat(16);
  it('connects, then fails when the area still lacks its permission, and reloads the page either way', async () => {
    const onChanged = vi.fn();
    const onClose = vi.fn();
    const request = vi.fn().mockResolvedValue({ connected: true, needsCommunityGrant: true });
    await render(h(CommunityConnectionDialog, {
      title: 'Connect Friends access', description: 'Paste the code.', openCommand: 'open_friends_portal', request,
      onChanged, onClose, native: true, offline: false, requiredLabel: 'Friends access',
    }));
    await type(document.querySelector("input"), CODE.toUpperCase());
    await act(async () => document.querySelector("form").requestSubmit());
    expect(host.calls).toEqual([]);
    await type(document.querySelector("input"), CODE);
    await act(async () => document.querySelector('form').requestSubmit());
    expect(host.calls).toEqual([['collectible_request', { action: 'connect', data: { code: CODE } }]]);
    expect(request).toHaveBeenCalledWith('snapshot');
    expect(document.querySelector('[role="alert"]').textContent)
      .toBe('This code does not include Friends access. Create a new code from the correct account page.');
    expect(onChanged).toHaveBeenCalledTimes(1);
    expect(onClose).not.toHaveBeenCalled();

    request.mockResolvedValue({ connected: true, needsCommunityGrant: false });
    await act(async () => document.querySelector('form').requestSubmit());
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onChanged).toHaveBeenCalledTimes(2);

    host.answer = () => Promise.reject('The collection service could not be reached.');
    await click(button('Disconnect this app'));
    expect(host.calls.at(-1)).toEqual(['collectible_request', { action: 'disconnect', data: {} }]);
    expect(document.querySelector('[role="alert"]').textContent).toBe('The collection service could not be reached.');
    expect(onChanged).toHaveBeenCalledTimes(3);
  });

  it("follows a page's own variant: its refusal rule, no disconnect, and word of a connection that succeeded", async () => {
    host.answer = () => Promise.resolve(null);
    const onConnected = vi.fn();
    const onClose = vi.fn();
    const request = vi.fn().mockResolvedValue({ connected: false, needsCommunityGrant: true });
    await render(h(CommunityConnectionDialog, {
      title: 'Connect profile access', description: 'Paste the code.', openCommand: 'open_people_portal', request, onClose,
      onConnected, native: true, offline: false, refusal: 'Collection only.', disconnectNote: null,
      refusedWhen: (snapshot) => snapshot.needsCommunityGrant,
    }));
    expect(button('Disconnect this app')).toBeUndefined();
    await type(document.querySelector('input'), CODE);
    await act(async () => document.querySelector('form').requestSubmit());
    expect(document.querySelector('[role="alert"]').textContent).toBe('Collection only.');
    expect(onConnected).not.toHaveBeenCalled();

    request.mockResolvedValue({ connected: false, needsCommunityGrant: false });
    await act(async () => document.querySelector('form').requestSubmit());
    expect(onConnected).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('ExternalLink', () => {
  it('hands an https address to the opener instead of following it, and shows anything else as text', async () => {
    const onError = vi.fn();
    host.answer = () => Promise.reject('Not allowed to open url https://example.org/guide');
    await render(h('div', null,
      h(ExternalLink, { href: 'https://example.org/guide', onError }, 'Guide'),
      h(ExternalLink, { href: 'javascript:alert(1)' }, 'Trap'),
      h(ExternalLink, { href: 'https://user:pw@example.org/' }, 'Secret')));
    const link = document.querySelector('a');
    expect(document.querySelectorAll('a')).toHaveLength(1);
    expect(link.getAttribute('href')).toBe('https://example.org/guide');
    expect(link.getAttribute('rel')).toBe('nofollow noopener noreferrer');
    expect(link.getAttribute('target')).toBe('_blank');
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    await act(async () => link.dispatchEvent(click));
    expect(click.defaultPrevented).toBe(true);
    expect(host.calls).toEqual([['plugin:opener|open_url', { url: 'https://example.org/guide' }]]);
    expect(onError).toHaveBeenCalledWith('Not allowed to open url https://example.org/guide');
    expect([...document.querySelectorAll('span')].map((s) => s.textContent)).toEqual(['Trap', 'Secret']);
  });
});
