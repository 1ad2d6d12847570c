import { afterEach, describe, expect, it, vi } from 'vitest';

async function loadBridge(windowLike) {
  vi.resetModules();
  vi.stubGlobal('window', windowLike);
  return import('./bridge.js');
}

function memorySession(initial = {}) {
  const data = new Map(Object.entries(initial));
  return { getItem: (k) => (data.has(k) ? data.get(k) : null), setItem: (k, v) => data.set(k, v), data };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('desktop bridge', () => {
  const desktopWindow = (reply) => {
    const sent = [];
    return {
      sent,
      __DORVO_NATIVE__: true,
      location: { search: '' },
      sessionStorage: memorySession(),
      webkit: { messageHandlers: { dorvo: { postMessage: async (text) => { sent.push(JSON.parse(text)); return reply; } } } },
    };
  };

  it('sends the command and its arguments as JSON text and reads the reply text', async () => {
    const win = desktopWindow('{"ok":{"b":1,"a":2}}');
    const bridge = await loadBridge(win);
    expect(bridge.native).toBe(true);
    expect(bridge.desktopHost).toBe(true);
    const reply = await bridge.invoke('snapshot', { includeReleases: false });
    expect(Object.keys(reply)).toEqual(['b', 'a']);
    expect(win.sent).toEqual([{ command: 'snapshot', args: { includeReleases: false }, kept: null }]);
  });

  it('rejects with the failure text exactly as the core wrote it', async () => {
    const bridge = await loadBridge(desktopWindow('{"error":"Library busy."}'));
    await expect(bridge.invoke('snapshot')).rejects.toBe('Library busy.');
    expect(bridge.failureText('Library busy.')).toBe('Library busy.');
  });

  it('resolves a null reply', async () => {
    const bridge = await loadBridge(desktopWindow('{"ok":null}'));
    await expect(bridge.invoke('close_launcher_window')).resolves.toBe(null);
  });

  it('sends other commands without a tag', async () => {
    const win = desktopWindow('{"ok":{"a":1}}');
    const bridge = await loadBridge(win);
    const covers = await bridge.invoke('local_covers');
    expect(await bridge.invoke('local_covers')).not.toBe(covers);
    expect(win.sent).toEqual([{ command: 'local_covers', args: {} }, { command: 'local_covers', args: {} }]);
  });

  it('ignores a marker that is not exactly true', async () => {
    const bridge = await loadBridge({ ...desktopWindow('{}'), __DORVO_NATIVE__: 'yes' });
    expect(bridge.native).toBe(false);
  });
});

describe('loopback bridge', () => {
  it('keeps the token for reloads and posts commands with it', async () => {
    const session = memorySession();
    const fetch = vi.fn(async () => ({ ok: true, status: 200, text: async () => '{"checked":3}' }));
    vi.stubGlobal('fetch', fetch);
    const bridge = await loadBridge({ location: { search: '?token=abc123' }, sessionStorage: session });
    expect(bridge.native).toBe(true);
    expect(bridge.desktopHost).toBe(false);
    expect(session.data.get('dorvo.loopback-token.v1')).toBe('abc123');
    await expect(bridge.invoke('check_all_updates')).resolves.toEqual({ checked: 3 });
    expect(fetch).toHaveBeenCalledWith('/ipc/check_all_updates', {
      method: 'POST',
      headers: { Authorization: 'Bearer abc123', 'Content-Type': 'application/json' },
      body: '{}',
    });

    const reloaded = await loadBridge({ location: { search: '' }, sessionStorage: session });
    expect(reloaded.native).toBe(true);
  });

  it('rejects with the failure text of a 400 reply', async () => {
    vi.stubGlobal('fetch', async () => ({ ok: false, status: 400, text: async () => '"Command nope not found"' }));
    const bridge = await loadBridge({ location: { search: '?token=t' }, sessionStorage: memorySession() });
    await expect(bridge.invoke('nope')).rejects.toBe('Command nope not found');
  });

  it.each([
    [true, 200, '{"entries":', 'The launcher returned an unreadable reply.'],
    [false, 403, '', 'The launcher refused this page.'],
    [false, 403, '{"a":', 'The launcher returned an unreadable reply.'],
    [false, 500, '{}', 'The launcher returned an unreadable reply.'],
  ])('a reply ok=%s status %s with %j rejects with its text', async (ok, status, text, failure) => {
    vi.stubGlobal('fetch', async () => ({ ok, status, text: async () => text }));
    const bridge = await loadBridge({ location: { search: '?token=t' }, sessionStorage: memorySession() });
    await expect(bridge.invoke('snapshot')).rejects.toBe(failure);
  });

  it('reads an unmarked reply to a kept command as the value itself, held under no tag', async () => {
    const fetch = vi.fn(async () => ({ ok: true, status: 200, headers: new Headers(), text: async () => '{"kept":1}' }));
    vi.stubGlobal('fetch', fetch);
    const bridge = await loadBridge({ location: { search: '?token=t' }, sessionStorage: memorySession() });
    expect(await bridge.invoke('snapshot')).toEqual({ kept: 1 });
    expect(await bridge.invoke('snapshot')).toEqual({ kept: 1 });
    expect(fetch.mock.calls.map(([, init]) => init.headers['X-Dorvo-Kept'])).toEqual(['0', '0']);
  });
});

// Both hosts answer a kept command with the same envelopes; they differ in
// how the page names the reply it holds and how a failure comes back.
const keptHosts = {
  desktop: (replies) => {
    const sent = [];
    const failure = '{"error":"Library busy."}';
    const win = {
      __DORVO_NATIVE__: true,
      location: { search: '' },
      sessionStorage: memorySession(),
      webkit: { messageHandlers: { dorvo: { postMessage: async (text) => {
        sent.push(JSON.parse(text).kept);
        const next = replies.shift();
        return next === null ? failure : next;
      } } } },
    };
    return { win, sent };
  },
  loopback: (replies) => {
    const sent = [];
    vi.stubGlobal('fetch', async (_url, init) => {
      sent.push(init.headers['X-Dorvo-Kept']);
      const next = replies.shift();
      if (next === null) return { ok: false, status: 400, headers: new Headers(), text: async () => '"Library busy."' };
      return { ok: true, status: 200, headers: new Headers({ 'X-Dorvo-Kept': 'envelope' }), text: async () => next };
    });
    return { win: { location: { search: '?token=t' }, sessionStorage: memorySession() }, sent };
  },
};

describe.each([
  ['desktop', [null, 4, 4, 4, 5, 5]],
  ['loopback', ['0', '4', '4', '4', '5', '5']],
])('%s bridge, a kept command', (host, tags) => {
  it('names the snapshot it holds, and takes the host\'s tag alone for that same value', async () => {
    // null: the command fails.
    const replies = ['{"ok":{"entries":[1]},"kept":4}', '{"kept":4}', '{"kept":3}', '{"ok":{"entries":[2]},"kept":5}',
      null, '{"kept":5}'];
    const { win, sent } = keptHosts[host](replies);
    const bridge = await loadBridge(win);
    const first = await bridge.invoke('snapshot', { includeReleases: false });
    expect(first).toEqual({ entries: [1] });
    expect(await bridge.invoke('snapshot', { includeReleases: false })).toBe(first);
    // A tag other than the one held is no answer.
    await expect(bridge.invoke('snapshot', { includeReleases: false })).rejects.toBe('The launcher returned an unreadable reply.');
    expect(await bridge.invoke('snapshot', { includeReleases: false })).toEqual({ entries: [2] });
    await expect(bridge.invoke('snapshot', { includeReleases: false })).rejects.toBe('Library busy.');
    expect(await bridge.invoke('snapshot', { includeReleases: false })).toEqual({ entries: [2] });
    expect(sent).toEqual(tags);
  });

  it('keeps a copy per set of arguments, and a state read with releases answers one without them', async () => {
    const replies = [
      '{"ok":{"entries":[1],"releases":null},"kept":4,"version":7}',
      // A read with releases is not answered by the copy without them.
      '{"ok":{"entries":[2],"releases":{}},"kept":5,"version":9}',
      // The newer copy, made with releases, answers the read without them.
      '{"kept":5,"version":9}',
      '{"ok":{"entries":[3],"releases":null},"kept":6,"version":11}',
      '{"kept":6,"version":11}',
      '{"kept":5,"version":11}',
    ];
    const { win, sent } = keptHosts[host](replies);
    const bridge = await loadBridge(win);
    const lean = { includeReleases: false };
    const full = { includeReleases: true };
    expect(await bridge.invoke('snapshot', lean)).toEqual({ entries: [1], releases: null });
    const withReleases = await bridge.invoke('snapshot', full);
    expect(await bridge.invoke('snapshot', lean)).toBe(withReleases);
    const newer = await bridge.invoke('snapshot', lean);
    expect(newer).toEqual({ entries: [3], releases: null });
    expect(await bridge.invoke('snapshot', lean)).toBe(newer);
    expect(await bridge.invoke('snapshot', full)).toBe(withReleases);
    const none = host === 'desktop' ? null : '0';
    expect(sent).toEqual([none, none, host === 'desktop' ? 5 : '5', host === 'desktop' ? 5 : '5',
      host === 'desktop' ? 6 : '6', host === 'desktop' ? 5 : '5']);
  });
});

it.each(['desktop', 'loopback'])('the %s bridge tells a read made before a command\'s effect, when asked', async (host) => {
  const replies = ['{"ok":{"entries":[1]},"kept":4,"version":7}', '{"ok":null,"version":9}', '{"kept":4,"version":7}',
    '{"ok":{"entries":[2]},"kept":5,"version":9}'];
  const { win } = keptHosts[host](replies);
  if (host === 'loopback') {
    // The loopback host names a command's version in a header of its own.
    const answer = globalThis.fetch;
    vi.stubGlobal('fetch', async (url, init) => {
      const reply = await answer(url, init);
      if (url !== '/ipc/save_settings') return reply;
      return { ok: true, status: 200, headers: new Headers({ 'X-Dorvo-Version': '9' }), text: async () => 'null' };
    });
  }
  const bridge = await loadBridge(win);
  const args = { includeReleases: false };
  expect(await bridge.invoke('snapshot', args, { current: true })).toEqual({ entries: [1] });
  await bridge.invoke('save_settings', {});
  // Made at 7, before the command's effect at 9: no answer for a caller that asks for a current one.
  expect(await bridge.invoke('snapshot', args, { current: true })).toBe(undefined);
  expect(await bridge.invoke('snapshot', args, { current: true })).toEqual({ entries: [2] });
});

it('the loopback bridge sends the held tag beside its usual headers', async () => {
  const fetch = vi.fn(async () => ({ ok: true, status: 200, headers: new Headers({ 'X-Dorvo-Kept': 'envelope' }),
    text: async () => '{"ok":{"entries":[1]},"kept":4}' }));
  vi.stubGlobal('fetch', fetch);
  const bridge = await loadBridge({ location: { search: '?token=t' }, sessionStorage: memorySession() });
  await bridge.invoke('snapshot');
  expect(fetch.mock.calls[0][1].headers).toEqual({ Authorization: 'Bearer t', 'Content-Type': 'application/json', 'X-Dorvo-Kept': '0' });
});

describe('desktop bridge, a poll of a watched reply', () => {
  // The desktop host answers from a list; each answer is the envelope text, or a function of the
  // message that returns it.
  const watchedWindow = (answers) => {
    const events = new EventTarget();
    const sent = [];
    const win = {
      __DORVO_NATIVE__: true,
      location: { search: '' },
      sessionStorage: memorySession(),
      addEventListener: (...args) => events.addEventListener(...args),
      webkit: { messageHandlers: { dorvo: { postMessage: async (text) => {
        const message = JSON.parse(text);
        sent.push(message.command);
        const next = answers.shift();
        return typeof next === 'function' ? next(message) : next;
      } } } },
    };
    const changed = (command, version) => events.dispatchEvent(new CustomEvent('dorvo:reply-changed', { detail: { command, version } }));
    return { win, sent, changed };
  };
  const args = { includeReleases: false };

  it('answers from the copy the host vouches for until the host tells of a newer one', async () => {
    const { win, sent, changed } = watchedWindow(['{"ok":{"entries":[1]},"kept":4,"version":7}', '{"ok":{"entries":[2]},"kept":5,"version":9}']);
    const bridge = await loadBridge(win);
    const first = await bridge.invoke('snapshot', args, { poll: true });
    expect(await bridge.invoke('snapshot', args, { poll: true })).toBe(first);
    expect(await bridge.invoke('snapshot', args, { poll: true })).toBe(first);
    // A change of another command, or one older than the copy, leaves it standing.
    changed('launcher_update_status', 99);
    changed('snapshot', 6);
    expect(await bridge.invoke('snapshot', args, { poll: true })).toBe(first);
    changed('snapshot', 9);
    expect(await bridge.invoke('snapshot', args, { poll: true })).toEqual({ entries: [2] });
    expect(await bridge.invoke('snapshot', args, { poll: true })).toEqual({ entries: [2] });
    expect(sent).toEqual(['snapshot', 'snapshot']);
  });

  it.each([
    ['other arguments', async (bridge) => bridge.invoke('snapshot', { includeReleases: true }, { poll: true })],
    ['a call of another command', async (bridge) => { await bridge.invoke('save_settings', {}); return bridge.invoke('snapshot', args, { poll: true }); }],
    ['an invoke, which always asks', async (bridge) => bridge.invoke('snapshot', args)],
  ])('asks the host again after %s', async (_, next) => {
    const { win, sent } = watchedWindow(['{"ok":{"entries":[1]},"kept":4,"version":7}', '{"ok":null,"version":8}', '{"kept":4,"version":8}']);
    const bridge = await loadBridge(win);
    await bridge.invoke('snapshot', args, { poll: true });
    await next(bridge);
    expect(sent.filter((command) => command === 'snapshot')).toEqual(['snapshot', 'snapshot']);
  });

  it('does not trust a copy older than the effect of a command that ran meanwhile', async () => {
    let finish;
    const { win, sent } = watchedWindow([
      () => new Promise((resolve) => { finish = resolve; }),
      '{"ok":{"entries":[1]},"kept":4,"version":7}',
      '{"kept":4,"version":8}',
    ]);
    const bridge = await loadBridge(win);
    const command = bridge.invoke('save_settings', {});
    await bridge.invoke('snapshot', args, { poll: true });
    finish('{"ok":null,"version":8}');
    await command;
    await bridge.invoke('snapshot', args, { poll: true });
    expect(await bridge.invoke('snapshot', args, { poll: true })).toEqual({ entries: [1] });
    expect(sent).toEqual(['save_settings', 'snapshot', 'snapshot']);
  });

  it('answers a poll without releases from the standing copy of the read with them after a command', async () => {
    const { win, sent, changed } = watchedWindow(['{"ok":null,"version":7}', '{"ok":{"entries":[1]},"kept":4,"version":7}',
      '{"ok":{"entries":[2]},"kept":5,"version":8}']);
    const bridge = await loadBridge(win);
    await bridge.invoke('set_game_preferences', {});
    const full = await bridge.invoke('snapshot', { includeReleases: true });
    expect(await bridge.invoke('snapshot', args, { poll: true })).toBe(full);
    changed('snapshot', 8);
    expect(await bridge.invoke('snapshot', args, { poll: true })).toEqual({ entries: [2] });
    expect(sent).toEqual(['set_game_preferences', 'snapshot', 'snapshot']);
  });

  it('runs the last poll\'s onChange when the host tells of a change to its command', async () => {
    const { win, changed } = watchedWindow(['{"ok":{"entries":[1]},"kept":4,"version":7}', '{"kept":4,"version":7}']);
    const bridge = await loadBridge(win);
    const heard = [];
    await bridge.invoke('snapshot', args, { poll: true, onChange: () => heard.push('first') });
    await bridge.invoke('snapshot', args, { poll: true, onChange: () => heard.push('second') });
    changed('launcher_update_status', 8);
    expect(heard).toEqual([]);
    changed('snapshot', 8);
    expect(heard).toEqual(['second']);
  });

  it('never answers for itself on the loopback host, which watches nothing', async () => {
    const fetch = vi.fn(async () => ({ ok: true, status: 200, headers: new Headers({ 'X-Dorvo-Kept': 'envelope' }),
      text: async () => '{"ok":{"entries":[1]},"kept":4,"version":7}' }));
    vi.stubGlobal('fetch', fetch);
    const bridge = await loadBridge({ location: { search: '?token=t' }, sessionStorage: memorySession() });
    await bridge.invoke('snapshot', args, { poll: true });
    await bridge.invoke('snapshot', args, { poll: true });
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});

describe('browser preview', () => {
  it('has no host and refuses every command', async () => {
    const bridge = await loadBridge({ location: { search: '' }, sessionStorage: memorySession() });
    expect(bridge.native).toBe(false);
    const failure = await bridge.invoke('snapshot').catch((e) => e);
    expect(bridge.failureText(failure)).toBe('Error: Open the Windows desktop app to use this feature.');
  });
});
