// @vitest-environment happy-dom
// The Team section as the owner and as a member sees it, from a fake service's replies.
import { afterEach, describe, expect, it } from 'vitest';
import { act, createElement as h } from 'react';
import { createRoot } from 'react-dom/client';
import { CreatorTeamTool } from './CreatorTeamTool.jsx';

const MEMBERS = [
  { id: 'm1', contact: { displayName: 'Ann Lee', handle: 'ann-lee', isPublic: true }, role: 'owner', isSelf: false, shareCredit: true },
  { id: 'm2', contact: { displayName: 'Hal Ito', handle: null, isPublic: false }, role: 'editor', isSelf: true, shareCredit: false },
];
const PENDING = {
  invitations: [{ id: 'i1', revision: 1, expiresAt: '2026-12-30T09:00:00Z', contact: { displayName: 'Bo Rae', nameWhenInvited: true } }],
  transfers: [],
};

let root;
let container;
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
});
async function render({ isOwner, shareCredit, profile, accountKey = 'account-a' }) {
  // The user is the owner or the editor.
  const items = MEMBERS.map((m) => ({ ...m, isSelf: isOwner === (m.role === 'owner') }));
  const request = async (action) => ({ accountKey: 'account-a', ...(action === 'members' ? { items } : PENDING) });
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  const workspace = { id: 's1', revision: 3, isOwner, state: 'active', moderationHold: false, shareCredit };
  await act(async () => root.render(h(CreatorTeamTool, {
    request, accountKey, active: true, profile, workspace, epoch: '0', onChanged() {}, setDirty() {}, setPending() {},
  })));
  for (let i = 0; i < 5; i += 1) await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
}
const buttons = () => Object.fromEntries([...container.querySelectorAll('button')].map((b) => [b.textContent, b.disabled]));

describe('CreatorTeamTool', () => {
  it.each([
    ['a member with a private profile', { isOwner: false, shareCredit: false, profile: { status: 'active', isPublic: false } },
      { 'Show my public credit': true, 'Leave this team': false }],
    ['a member with a public, active profile', { isOwner: false, shareCredit: false, profile: { status: 'active', isPublic: true } },
      { 'Show my public credit': false, 'Leave this team': false }],
    ['a member sharing credit under moderation', { isOwner: false, shareCredit: true, profile: { status: 'hidden', isPublic: true } },
      { 'Remove my public credit': false, 'Leave this team': false }],
  ])('%s may only change the credit or leave', async (_, setting, expected) => {
    await render(setting);
    expect(buttons()).toEqual(expected);
    expect(container.textContent).not.toContain('Pending team requests');
  });

  it('shows the owner the team, its pending requests and no way to leave', async () => {
    await render({ isOwner: true, shareCredit: true, profile: { status: 'active', isPublic: true } });
    expect(Object.keys(buttons())).toEqual(['＋ Invite editor', 'Remove editor', 'Transfer ownership', 'Remove my public credit', 'Cancel invitation']);
    expect(container.textContent).toContain('@ann-lee · owner · You');
    expect(container.textContent).toContain('Public credit enabled');
    expect(container.textContent).toContain('Contact identity shared privately with the team');
    expect(container.textContent).toContain('Editor invitation · expires 30 Dec 2026 · Name saved when invited');
  });

  it('applies nothing answered for another account', async () => {
    await render({ isOwner: true, shareCredit: true, profile: { status: 'active', isPublic: true }, accountKey: 'account-b' });
    expect(container.textContent).not.toContain('Ann Lee');
    expect(container.textContent).toContain('No pending invitations or transfers.');
  });
});
