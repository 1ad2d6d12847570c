// @vitest-environment happy-dom
// The tester-update poll and its actions under a fake bridge whose calls the test answers.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { useLauncherUpdates } from './useLauncherUpdates.js';
import { UPDATE_STATUS_INTERVAL_MS } from '../data/config.js';

const host = vi.hoisted(() => ({ calls: [] }));
vi.mock('../host/bridge.js', () => ({
  failureText: (failure) => String(failure),
  invoke: (command, args) => new Promise((resolve, reject) => host.calls.push({ command, args, resolve, reject })),
}));

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

let seen;
let root;
let container;

function Probe() {
  seen.push(useLauncherUpdates(true));
  return null;
}

const latest = () => seen[seen.length - 1];
const pending = (command) => host.calls.filter((call) => call.command === command);
async function settle(call, outcome) {
  await act(async () => {
    if (outcome instanceof Error) call.reject(outcome.message);
    else call.resolve(outcome);
    await vi.advanceTimersByTimeAsync(0);
  });
}

beforeEach(async () => {
  vi.useFakeTimers();
  host.calls = [];
  seen = [];
  container = document.createElement('div');
  root = createRoot(container);
  await act(async () => root.render(createElement(Probe)));
});
afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  vi.useRealTimers();
});

const READY = { channel: 'testers', status: 'ready', version: '0.15.12', currentVersion: '0.15.11' };

describe('the status poll', () => {
  it('asks at once and every two seconds, and keeps only replies that name a channel', async () => {
    expect(latest().view).toEqual({ channel: 'disabled', status: 'disabled' });
    const [first] = pending('launcher_update_status');
    await settle(first, READY);
    expect(latest().view).toEqual(READY);
    for (const ignored of [{ channel: '', status: 'error' }, { status: 'error' }, null]) {
      await act(async () => vi.advanceTimersByTimeAsync(UPDATE_STATUS_INTERVAL_MS));
      await settle(pending('launcher_update_status').at(-1), ignored);
      expect(latest().view).toEqual(READY);
    }
    expect(pending('launcher_update_status')).toHaveLength(4);
  });

  it('reports a failed poll until the next action, and goes on polling', async () => {
    await settle(pending('launcher_update_status')[0], new Error('Command launcher_update_status not found'));
    expect(latest().error).toBe('App update status is unavailable. Open Settings to retry.');
    await act(async () => vi.advanceTimersByTimeAsync(UPDATE_STATUS_INTERVAL_MS));
    await settle(pending('launcher_update_status')[1], READY);
    expect(latest().error).toBe('App update status is unavailable. Open Settings to retry.');
    expect(latest().view).toEqual(READY);
  });

  it('stops with the page and drops a reply that comes after it', async () => {
    const [first] = pending('launcher_update_status');
    await act(async () => root.unmount());
    root = null;
    const renders = seen.length;
    await settle(first, READY);
    await act(async () => vi.advanceTimersByTimeAsync(UPDATE_STATUS_INTERVAL_MS * 3));
    expect(seen).toHaveLength(renders);
    expect(pending('launcher_update_status')).toHaveLength(1);
  });
});

describe('an action', () => {
  it.each([
    ['check', [], 'launcher_update_check', {}],
    ['automatic', [false], 'launcher_update_preferences', { automatic: false }],
    ['restart', [], 'launcher_update_restart', {}],
  ])('%s works, calls its command, then reads the status once', async (name, values, command, args) => {
    await settle(pending('launcher_update_status')[0], new Error('offline'));
    let done;
    await act(async () => {
      done = latest().actions[name](...values);
    });
    expect(latest()).toMatchObject({ working: true, error: '' });
    const [call] = pending(command);
    expect(call.args ?? {}).toEqual(args);
    await settle(call, null);
    expect(pending('launcher_update_status')).toHaveLength(2);
    await settle(pending('launcher_update_status')[1], READY);
    await act(async () => done);
    expect(latest()).toMatchObject({ working: false, error: '', view: READY });
  });

  it('shows the command’s refusal after the status read', async () => {
    await settle(pending('launcher_update_status')[0], READY);
    let done;
    await act(async () => {
      done = latest().actions.restart();
    });
    await settle(pending('launcher_update_restart')[0], new Error('Close the running game before restarting to update.'));
    await settle(pending('launcher_update_status')[1], READY);
    await act(async () => done);
    expect(latest()).toMatchObject({ working: false, error: 'Close the running game before restarting to update.' });
  });
});
