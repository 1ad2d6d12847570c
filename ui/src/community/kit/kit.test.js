// The community kit's pure rules: failure parsing, what certainly sent nothing, handles from
// typed text or pasted links, list merging, safe external addresses and image forms.
import { describe, expect, it, vi } from 'vitest';
import fs from 'node:fs';
import path from 'node:path';
import { outcomeUnknown, parseCommunityError, wasNeverSent } from './communityErrors.js';
import { parseMemberHandle, HANDLE_REFUSAL, LINK_REFUSAL } from './parseMemberHandle.js';
import { mergeById } from './lists.js';
import { safeExternalUrl } from './ExternalLink.jsx';
import { avatarColour, isAvatarDataUrl, isPickedImageDataUrl } from './avatars.js';
import { createCommunityRequest } from './communityRequest.js';

const host = vi.hoisted(() => ({ reply: null }));
vi.mock('../../host/bridge.js', () => ({
  invoke: (command, args) => host.reply(command, args),
  failureText: (failure) => String(failure),
}));

describe('parseCommunityError', () => {
  const json = (value) => JSON.stringify(value);
  const long = 'x'.repeat(10000);
  it.each([
    ['a failed request of the friends area', json({ message: 'Not allowed.', status: 403, code: 'blocked' }), 'Not allowed.', 403, 'blocked'],
    ['a plain sentence of the core', 'Library busy.', 'Library busy.', undefined, undefined],
    ['a redirect status', json({ message: 'Moved.', status: 302 }), 'Moved.', undefined, undefined],
    ['a status given as text', json({ message: 'No.', status: '403' }), 'No.', undefined, undefined],
    ['a status past 599', json({ message: 'Odd.', status: 600 }), 'Odd.', undefined, undefined],
    ['a code of 81 characters', json({ message: 'No.', status: 409, code: 'c'.repeat(81) }), 'No.', 409, undefined],
    ['a code of 80 characters', json({ message: 'No.', code: 'c'.repeat(80) }), 'No.', undefined, 'c'.repeat(80)],
    ['only an error text', json({ error: 'Sign in again.' }), 'Sign in again.', undefined, undefined],
    ['a message that is not text', json({ message: 5, error: 'Fallback.' }), 'Fallback.', undefined, undefined],
    ['a text of 10,000 characters', `{"message":"${long}"}`, `{"message":"${long}"}`, undefined, undefined],
    ['JSON that is not a record', '[1,2]', '[1,2]', undefined, undefined],
    ['an Error', new Error('Broken.'), 'Broken.', undefined, undefined],
    ['a number', 42, '42', undefined, undefined],
  ])('%s', (_, value, message, status, code) => {
    const error = parseCommunityError(value);
    expect(error).toBeInstanceOf(Error);
    expect(error.message).toBe(message);
    expect(error.status).toBe(status);
    expect(error.code).toBe(code);
  });
});

describe('failures that certainly sent nothing', () => {
  const plain = (message) => new Error(message);
  const withStatus = (message, status) => Object.assign(new Error(message), { status });
  it.each([
    ['offline in the core', plain('Turn off offline mode in Settings to use community features.'), true, false],
    ['a poisoned library', plain('Library busy.'), true, false],
    ['too large', plain('The community request is too large or invalid.'), true, false],
    ['a long search', plain('That search is too long.'), true, false],
    ['an unknown action', plain('Unknown Friends action.'), true, false],
    ['no address', plain('Community address unavailable.'), true, false],
    ['no client', plain('Could not open the community connection.'), true, false],
    ['the page without the host', Object.assign(plain('Open Dorvo or the website to use Friends.'), { neverSent: true }), true, false],
    ['the service said the same words', withStatus('Library busy.', 503), false, true],
    ['no connection', plain('Could not reach community profiles. Your unsaved draft is kept in this window.'), false, true],
    ['an interrupted task', plain('The Friends connection was interrupted.'), false, true],
    ['a service failure', withStatus('Try later.', 503), false, true],
    ['a refusal', withStatus('Already friends.', 409), false, false],
  ])('%s', (_, error, neverSent, unknown) => {
    expect(wasNeverSent(error)).toBe(neverSent);
    expect(outcomeUnknown(error)).toBe(unknown);
  });
});

describe('parseMemberHandle', () => {
  it.each([
    ['@Ann-Lee', 'ann-lee'],
    ['  ann4  ', 'ann4'],
    ['https://community.marrowvista.games/people?profile=Bo-Rae', 'bo-rae'],
    ['HTTPS://www.community.marrowvista.games/people?profile=bora', 'bora'],
    ['http://community.marrowvista.games/people?x=1&profile=ann-lee', 'ann-lee'],
    ['a'.repeat(32), 'a'.repeat(32)],
  ])('%s gives %s', (text, handle) => {
    expect(parseMemberHandle(text)).toBe(handle);
  });
  it.each([
    ['ann', HANDLE_REFUSAL],
    ['ann-', HANDLE_REFUSAL],
    ['4ann', HANDLE_REFUSAL],
    ['a'.repeat(33), HANDLE_REFUSAL],
    ['ann lee', HANDLE_REFUSAL],
    ['@@ann-lee', HANDLE_REFUSAL],
    ['https://community.marrowvista.games/people', HANDLE_REFUSAL],
    ['https://community.marrowvista.games/people/ann-lee?profile=ann-lee', LINK_REFUSAL],
    ['https://ann@community.marrowvista.games/people?profile=ann-lee', LINK_REFUSAL],
    ['https://ann:pw@community.marrowvista.games/people?profile=ann-lee', LINK_REFUSAL],
    ['https://elsewhere.example/people?profile=ann-lee', LINK_REFUSAL],
    ['https://community.marrowvista.games.example/people?profile=ann-lee', LINK_REFUSAL],
    ['https://[broken/people', LINK_REFUSAL],
  ])('%s is refused', (text, message) => {
    expect(() => parseMemberHandle(text)).toThrow(message);
  });
});

describe('mergeById', () => {
  it('replaces records in place and appends new ones in order', () => {
    const first = [{ id: 'a', v: 1 }, { id: 'b', v: 1 }, { id: 'c', v: 1 }];
    const second = [{ id: 'd', v: 2 }, { id: 'b', v: 2 }];
    expect(mergeById(first, second)).toEqual([{ id: 'a', v: 1 }, { id: 'b', v: 2 }, { id: 'c', v: 1 }, { id: 'd', v: 2 }]);
    expect(mergeById([], second)).toEqual(second);
    expect(mergeById(first, undefined)).toEqual(first);
  });
});

describe('outside input', () => {
  it.each([
    ['https://example.org/a?b=c#d', 'https://example.org/a?b=c#d'],
    [' https://Example.org ', 'https://example.org/'],
    ['http://example.org/', null],
    ['javascript:alert(1)', null],
    ['https://user:pw@example.org/', null],
    ['https://user@example.org/', null],
    ['//example.org/', null],
    ['https://', null],
    [undefined, null],
  ])('the external address %s', (text, url) => {
    expect(safeExternalUrl(text)).toBe(url);
  });

  it.each([
    ['mint', 'mint'], ['violet', 'violet'], ['mint x', 'mint'], [undefined, 'mint'], ['Blue', 'mint'],
  ])('the colour %s is drawn as %s', (given, drawn) => expect(avatarColour(given)).toBe(drawn));

  it('shows only base64 pictures of the expected kinds', () => {
    expect(isAvatarDataUrl('data:image/webp;base64,UklGRg==')).toBe(true);
    expect(isAvatarDataUrl('data:image/png;base64,iVBORw==')).toBe(false);
    expect(isAvatarDataUrl('data:image/webp;base64,"><script>')).toBe(false);
    expect(isAvatarDataUrl('https://example.org/a.webp')).toBe(false);
    expect(isPickedImageDataUrl('data:image/jpeg;base64,/9j/')).toBe(true);
    expect(isPickedImageDataUrl('data:image/svg+xml;base64,PHN2Zz4=')).toBe(false);
  });

  it('never writes markup from text into the community pages', () => {
    const root = path.resolve(import.meta.dirname, '..');
    const sources = fs.readdirSync(root, { recursive: true }).filter((f) => /\.(jsx?|mjs)$/.test(f) && !f.endsWith('.test.js'));
    const offenders = sources.filter((f) => /dangerouslySetInnerHTML|innerHTML/.test(fs.readFileSync(path.join(root, f), 'utf8')));
    expect(sources.length).toBeGreaterThan(5);
    expect(offenders).toEqual([]);
  });
});

describe('the request function', () => {
  it('refuses without the host and offline before anything is sent, and parses the area failures', async () => {
    const calls = [];
    host.reply = (command, args) => {
      calls.push([command, args]);
      return Promise.reject('{"message":"Try later.","status":503,"code":"busy"}');
    };
    const without = createCommunityRequest('friends', { native: false });
    const offline = createCommunityRequest('people', { native: true, offline: true });
    await expect(without('snapshot')).rejects.toMatchObject({ message: 'Open Dorvo or the website to use Friends.', neverSent: true });
    await expect(offline('snapshot')).rejects.toMatchObject({
      message: 'Community profiles need an internet connection. Turn off offline mode in Settings to reconnect.', neverSent: true,
    });
    expect(calls).toEqual([]);

    const friends = createCommunityRequest('friends', { native: true });
    await expect(friends('send', { handle: 'ann-lee' })).rejects.toMatchObject({ message: 'Try later.', status: 503, code: 'busy' });
    const people = createCommunityRequest('people', { native: true });
    await expect(people('snapshot')).rejects.toMatchObject({ message: '{"message":"Try later.","status":503,"code":"busy"}' });
    const avatars = createCommunityRequest('friends', { native: true, command: 'hub_request' });
    await avatars('avatar', { handle: 'ann-lee' }).catch(() => {});
    expect(calls).toEqual([
      ['friend_request', { action: 'send', data: { handle: 'ann-lee' } }],
      ['hub_request', { action: 'snapshot', data: {} }],
      ['hub_request', { action: 'avatar', data: { handle: 'ann-lee' } }],
    ]);
  });
});
