// @vitest-environment happy-dom
// The profile editor's draft from the service's record, and the states that lock it.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { ProfileEditor, draftOf } from './ProfileEditor.jsx';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

describe('draftOf', () => {
  it('takes only values the form can hold and falls back to the defaults', () => {
    expect(draftOf(null)).toEqual({
      handle: '', displayName: '', bio: '', avatarColor: 'mint', isPublic: false, creator: false, dmPolicy: 'nobody', revision: 0,
    });
    expect(draftOf({
      handle: 'ann-lee', displayName: 'Ann', bio: 7, avatarColor: 'mint x', isPublic: 'yes', creator: true, dmPolicy: 'everyone',
      revision: '4', status: 'active', extra: 1,
    })).toEqual({
      handle: 'ann-lee', displayName: 'Ann', bio: '', avatarColor: 'mint', isPublic: false, creator: true, dmPolicy: 'nobody', revision: 0,
    });
  });
});

let root;
let container;
async function render(props) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  const base = { accountKey: 'account-a', connected: true, request: vi.fn(() => new Promise(() => {})), chooseImage: vi.fn(),
    onDirty: vi.fn(), onPending: vi.fn(), onSaved: vi.fn(), onAvatarSaved: vi.fn(), onCancel: vi.fn() };
  await act(async () => root.render(h(ProfileEditor, { ...base, ...props })));
  return (next) => act(async () => root.render(h(ProfileEditor, { ...base, ...props, ...next })));
}
afterEach(async () => {
  if (!root) return;
  await act(async () => root.unmount());
  container.remove();
  root = null;
});
const submit = () => [...document.querySelectorAll('button[type="submit"]')][0];
const fieldsets = () => [...document.querySelectorAll('fieldset')].map((f) => f.disabled);

describe('ProfileEditor', () => {
  const own = { handle: 'ann-lee', displayName: 'Ann Lee', avatarColor: 'amber', revision: 3, status: 'active', isPublic: true };

  it('locks every part of a profile under moderation', async () => {
    await render({ profile: { ...own, status: 'hidden' } });
    expect(fieldsets()).toEqual([true, true, true]);
    expect(submit().disabled).toBe(true);
    expect(document.querySelector('[role="alert"]').textContent)
      .toBe('This profile is under moderation. Changes are unavailable until it is restored.');
  });

  it('after another account connects, saving waits until that account is confirmed', async () => {
    const rerender = await render({ profile: own });
    expect(submit().disabled).toBe(false);
    await rerender({ accountKey: 'account-b', profile: { ...own, displayName: 'Bo Rae' } });
    const confirm = document.querySelector('input[type="checkbox"]');
    expect(confirm.closest('label').textContent)
      .toBe('The connected account changed. I reviewed saving this draft to Bo Rae.');
    expect(submit().disabled).toBe(true);
    expect(fieldsets()).toEqual([false, true, false]);
    await act(async () => confirm.click());
    expect(submit().disabled).toBe(false);
    expect(fieldsets()).toEqual([false, false, false]);
    await rerender({ accountKey: 'account-c', profile: null });
    expect(document.querySelector('input[type="checkbox"]').checked).toBe(false);
    expect(document.querySelector('input[type="checkbox"]').closest('label').textContent)
      .toBe('The connected account changed. I reviewed saving this draft to the current account.');
    expect(submit().disabled).toBe(true);
  });
});
