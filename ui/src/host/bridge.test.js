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
    // A polled command's read asks the host to watch its reply.
    expect(win.sent).toEqual([{ command: 'snapshot', args: { includeReleases: false }, watch: true }]);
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

  it('sends other commands as they are', async () => {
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

});

// Both hosts name the version each reply holds for; they differ in where.
const versionedHosts = {
  desktop: (replies) => {
    const sent = [];
    const win = {
      __DORVO_NATIVE__: true,
      location: { search: '' },
      sessionStorage: memorySession(),
      webkit: { messageHandlers: { dorvo: { postMessage: async (text) => {
        sent.push(JSON.parse(text).command);
        const [value, version] = replies.shift();
        return JSON.stringify({ ok: value, version });
      } } } },
    };
    return { win, sent };
  },
  loopback: (replies) => {
    const sent = [];
    vi.stubGlobal('fetch', async (url) => {
      sent.push(url.slice('/ipc/'.length));
      const [value, version] = replies.shift();
      return { ok: true, status: 200, headers: new Headers({ 'X-Dorvo-Version': String(version) }), text: async () => JSON.stringify(value) };
    });
    return { win: { location: { search: '?token=t' }, sessionStorage: memorySession() }, sent };
  },
};

it.each(['desktop', 'loopback'])('the %s bridge tells a read made before a command\'s effect, when asked', async (host) => {
  const replies = [[{ entries: [1] }, 7], [null, 9], [{ entries: [1] }, 7], [{ entries: [2] }, 9]];
  const { win, sent } = versionedHosts[host](replies);
  const bridge = await loadBridge(win);
  const args = { includeReleases: false };
  expect(await bridge.invoke('snapshot', args, { current: true })).toEqual({ entries: [1] });
  await bridge.invoke('save_settings', {});
  // Made at 7, before the command's effect at 9: no answer for a caller that asks for a current one.
  expect(await bridge.invoke('snapshot', args, { current: true })).toBe(undefined);
  expect(await bridge.invoke('snapshot', args, { current: true })).toEqual({ entries: [2] });
  expect(sent).toEqual(['snapshot', 'save_settings', 'snapshot', 'snapshot']);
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

  it('answers with the last reply until the host tells that the state moved past it', async () => {
    const { win, sent, changed } = watchedWindow(['{"ok":{"entries":[1]},"version":7}', '{"ok":{"entries":[2]},"version":9}']);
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
    ['a call of another command', async (bridge) => { await bridge.invoke('save_settings', {}); return bridge.invoke('snapshot', args, { poll: true }); }],
    ['an invoke, which always asks', async (bridge) => bridge.invoke('snapshot', args)],
  ])('asks the host again after %s', async (_, next) => {
    const { win, sent } = watchedWindow(['{"ok":{"entries":[1]},"version":7}', '{"ok":null,"version":8}', '{"ok":{"entries":[1]},"version":8}']);
    const bridge = await loadBridge(win);
    await bridge.invoke('snapshot', args, { poll: true });
    await next(bridge);
    expect(sent.filter((command) => command === 'snapshot')).toEqual(['snapshot', 'snapshot']);
  });

  it('does not trust a copy older than the effect of a command that ran meanwhile', async () => {
    let finish;
    const { win, sent } = watchedWindow([
      () => new Promise((resolve) => { finish = resolve; }),
      '{"ok":{"entries":[1]},"version":7}',
      '{"ok":{"entries":[1]},"version":8}',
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

  it('answers a poll with the reply of the read after a command', async () => {
    const { win, sent, changed } = watchedWindow(['{"ok":null,"version":7}', '{"ok":{"entries":[1]},"version":7}',
      '{"ok":{"entries":[2]},"version":8}']);
    const bridge = await loadBridge(win);
    await bridge.invoke('set_game_preferences', {});
    const full = await bridge.invoke('snapshot', { includeReleases: true });
    expect(await bridge.invoke('snapshot', args, { poll: true })).toBe(full);
    changed('snapshot', 8);
    expect(await bridge.invoke('snapshot', args, { poll: true })).toEqual({ entries: [2] });
    expect(sent).toEqual(['set_game_preferences', 'snapshot', 'snapshot']);
  });

  it('runs the last poll\'s onChange when the host tells of a change to its command', async () => {
    const { win, changed } = watchedWindow(['{"ok":{"entries":[1]},"version":7}', '{"ok":{"entries":[1]},"version":7}']);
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
    const fetch = vi.fn(async () => ({ ok: true, status: 200, headers: new Headers({ 'X-Dorvo-Version': '7' }),
      text: async () => '{"entries":[1]}' }));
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
