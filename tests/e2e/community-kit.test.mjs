// The community test kit itself: the launcher reaches the fake web service and nothing else,
// accounts connect with their codes, and what the page hands to the opener is recorded.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ACCOUNTS, startCommunity } from './community/session.mjs';
import { waitFor } from './harness.mjs';

let community;
before(async () => {
  community = await startCommunity();
});
after(async () => {
  await community?.stop();
});

test('accounts connect by code, and the page’s opener route opens only web addresses', async () => {
  assert.deepEqual(await community.connect('B'), { connected: true });
  const reply = await community.launcher.call('friend_request', { action: 'snapshot', data: { view: 'friends' } });
  assert.equal(reply.accountKey, ACCOUNTS.B.key);
  assert.equal(community.service.requests('GET', '/api/friends/snapshot').at(-1).account, ACCOUNTS.B.key);

  // The page's bridge on the loopback host: the same command the external links use.
  const { page, close } = await community.openPage('screen=people');
  const open = (url) => page.evaluate(async (address) => {
    const token = sessionStorage.getItem('dorvo.loopback-token.v1');
    const res = await fetch(`/ipc/${encodeURIComponent('plugin:opener|open_url')}`, {
      method: 'POST', headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ url: address }),
    });
    return [res.status, await res.json()];
  }, url);
  assert.deepEqual(await open('https://example.org/guide?part=2'), [200, null]);
  const refused = await community.launcher.request('plugin:opener|open_url', { url: 'file:///etc/passwd' });
  assert.deepEqual([refused.status, refused.body], [400, 'Not allowed to open url file:///etc/passwd']);
  await waitFor(async () => (await community.opened()).length === 1, 'the opener to run');
  assert.deepEqual(await community.opened(), ['https://example.org/guide?part=2']);
  await close();
  await community.disconnect();
});
