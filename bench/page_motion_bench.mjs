// What the launcher's page costs while something moves, on the full data folder (500 games,
// every list at its cap: bench/full_data_folder.hpp) against a library of one game (a fresh
// data folder with one game added), for both hosts: the served page (`--serve`) in Debian's
// Chromium (served_page_side.mjs) and the WebKitGTK window on a virtual X display
// (window_page_side.mjs), each at 1280x800 with My library open and the page's motion on, as a
// user has it; each of the four sides has a launcher, a data folder and a browser or window of
// its own.
//
// In windows of 20 s (5 s quick), five of each (two quick), every side measured over the same
// window (each figure is a side's own count or its own processes' clocks, so the sides run at
// the same moment), at rest, while a game runs (a library game whose executable is a stand-in
// that runs until it is stopped, started with the page's own Play), and while a download moves
// (a fake GitHub on 127.0.0.1 behind a test CA, reached through DORVO_CONNECT_TO, sending a large
// package slowly and steadily: slow_release_server.mjs):
//   - the bytes the page receives a second: in Chromium the body bytes of the page's /ipc/
//     responses, from the DevTools protocol; in the window the bytes of every reply text that
//     reaches the page through the window's message handler and of every event the window
//     dispatches on it, counted in the page at the end of the window's transport (reached
//     through WebKit's remote inspector); neither reads what a reply says;
//   - the renderer's CPU (the tab's Chromium renderer processes, WebKit's web process) and the
//     launcher's, in % of a core, from utime + stime of /proc/<pid>/stat over the window;
//   - bounds: full against one game <= 2x for the bytes a second while something moves; the
//     CPU the motion adds (moving minus rest, window by window) at most one point of a core
//     above the one game's for the renderer and half a point for the launcher.
// Between the game and the download (queueing a download takes the finished ones out of the
// full folder's list), per click of the page's own controls (the favourite star on My
// library's first card; the tags and the first collection box of that game's page), one host
// after the other, at least seven interleaved pairs (three quick) after one untimed pair, each
// click undoing the one before: the time from the click to the first frame that shows its
// outcome, and the bytes the page receives from the click until no reply is on its way and none
// has come for 0.7 s (in the tab without its timed reads of the update status, which no click
// moves). Bounds: full against one game <= 2x for the bytes per click; a tag save
// shown within 150 ms median on the full folder.
// A figure over its bound is reported, not failed, as the other benchmarks do.
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp, rm, stat } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';

import { HANG_GUARD_MS } from '../tests/e2e/harness.mjs';
import { FULL_LIBRARY_GAMES } from '../tests/e2e/page/full-library.mjs';
import { QUICK, compare, comparisons, reportDifference, reportFigure, reportPairs } from './comparison.mjs';
import { copyMotionFolder, makeMotionFolder, partialDownload, writeStandInGame } from './motion_folders.mjs';
import { cpuSeconds, processTree, processesNaming } from './process_cpu.mjs';
import { openServedSide } from './served_page_side.mjs';
import { RELEASE_ASSET_ID, RELEASE_GAME, startSlowReleaseServer } from './slow_release_server.mjs';
import { openWindowSide } from './window_page_side.mjs';

const VIEWPORT = { width: 1280, height: 800 };
const WINDOW_MS = QUICK ? 5000 : 20000;
const WINDOWS = QUICK ? 2 : 5;
// Before the first window the pages have just started; before the others, the motion has.
const FIRST_SETTLE_MS = QUICK ? 5000 : 10000;
const SETTLE_MS = QUICK ? 3000 : 5000;
const CLICKS = QUICK ? 3 : 7;
const QUIET_MS = 700;
const DOWNLOAD_STARTED_BYTES = 256 * 1024;
const MOVING_BYTES_RATIO = 2;
const CLICK_BYTES_RATIO = 2;
const RENDERER_ADDED_POINTS = 1;
const LAUNCHER_ADDED_POINTS = 0.5;
const TAG_SHOWN_MS = 150;

const LIBRARIES = [
  { key: 'full', games: FULL_LIBRARY_GAMES },
  { key: 'one', games: 1 },
];
const HOSTS = [
  { key: 'served', name: 'served page', renderer: 'renderer', open: openServedSide, needs: ['/usr/bin/chromium'] },
  { key: 'window', name: 'window', renderer: 'web process', open: openWindowSide, needs: ['/usr/bin/Xvfb'] },
].filter((host) => {
  const missing = host.needs.filter((program) => !existsSync(program));
  if (missing.length) console.log(`${host.name}: skipped (needs ${missing.join(', ')})`);
  return !missing.length;
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// `promise`, or a failure naming `what` once the hang guard has passed.
function guarded(promise, what) {
  let timer;
  const guard = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), HANG_GUARD_MS);
  });
  return Promise.race([promise, guard]).finally(() => clearTimeout(timer));
}

const byteCount = (bytes) =>
  bytes >= 1e6 ? `${(bytes / 1e6).toFixed(2)} MB` : bytes >= 1e3 ? `${(bytes / 1e3).toFixed(2)} KB` : `${bytes.toFixed(0)} B`;
const byteRate = (bytes) => `${byteCount(bytes)}/s`;
// Rounded as shown, so that a share too small to show reads 0.00, not -0.00.
const coreShare = (percent) => `${(Math.round(percent * 100) / 100 || 0).toFixed(2)} % core`;

// What a side has received and its processes have spent so far.
async function sample(side) {
  const { bytes } = await side.tally();
  return {
    at: performance.now(),
    bytes,
    renderers: new Map(side.rendererPids().map((pid) => [pid, cpuSeconds(pid)])),
    launcher: cpuSeconds(side.launcherPid),
  };
}

// A side's figures between two samples; a renderer that started meanwhile counts whole.
function spent(before, after) {
  const seconds = (after.at - before.at) / 1000;
  let renderer = 0;
  for (const [pid, cpu] of after.renderers) renderer += cpu - (before.renderers.get(pid) ?? 0);
  return {
    bytes: (after.bytes - before.bytes) / seconds,
    renderer: (100 * renderer) / seconds,
    launcher: (100 * (after.launcher - before.launcher)) / seconds,
  };
}

// WINDOWS windows after `settleMs`, every side over each: [window][side] figures.
async function motionWindows(sides, settleMs) {
  await sleep(settleMs);
  const windows = [];
  for (let i = 0; i < WINDOWS; i++) {
    const before = await Promise.all(sides.map(sample));
    await sleep(WINDOW_MS);
    const after = await Promise.all(sides.map(sample));
    windows.push(sides.map((_, s) => spent(before[s], after[s])));
  }
  return windows;
}

// Until no reply is on its way to the side's page and none has come for QUIET_MS.
async function settled(side) {
  let last = await side.tally();
  let quietSince = performance.now();
  for (;;) {
    await sleep(50);
    const now = await side.tally();
    if (now.bytes !== last.bytes || now.pending > 0) quietSince = performance.now();
    last = now;
    if (now.pending === 0 && performance.now() - quietSince >= QUIET_MS) return;
  }
}

async function startDownload(side) {
  await side.command('check_release', { gameId: RELEASE_GAME });
  side.job = await side.command('queue_install', { gameId: RELEASE_GAME, assetId: RELEASE_ASSET_ID });
  const part = partialDownload(side.appData, side.job, RELEASE_ASSET_ID);
  const arrived = async () => (await stat(part).catch(() => ({ size: 0 }))).size;
  while ((await arrived()) < DOWNLOAD_STARTED_BYTES) await sleep(100);
}

function reportMotion(sides, host, phases) {
  const full = sides.find((s) => s.host === host && s.library.key === 'full');
  const one = sides.find((s) => s.host === host && s.library.key === 'one');
  const series = (phase, side, figure) => phases[phase].map((window) => window[sides.indexOf(side)][figure]);
  const kind = 'simultaneous';
  const against = 'full folder vs one game';
  for (const [phase, label, bytesBound] of [['rest', 'at rest'], ['game', 'while a game runs', MOVING_BYTES_RATIO],
    ['download', 'while a download moves', MOVING_BYTES_RATIO]]) {
    reportPairs(`${host.name}: bytes/s received ${label}, ${against}`, series(phase, full, 'bytes'),
      series(phase, one, 'bytes'), bytesBound, { text: byteRate, kind });
    for (const [figure, who] of [['renderer', host.renderer], ['launcher', 'launcher']])
      reportPairs(`${host.name}: ${who} CPU ${label}, ${against}`, series(phase, full, figure),
        series(phase, one, figure), undefined, { text: coreShare, kind });
  }
  for (const [phase, label] of [['game', 'a running game'], ['download', 'a moving download']]) {
    for (const [figure, who, bound] of [['renderer', host.renderer, RENDERER_ADDED_POINTS],
      ['launcher', 'launcher', LAUNCHER_ADDED_POINTS]]) {
      const added = (side) => series(phase, side, figure).map((value, i) => value - series('rest', side, figure)[i]);
      reportDifference(`${host.name}: ${who} CPU ${label} adds (moving - rest), ${against}`, added(full), added(one),
        bound, { text: coreShare, kind });
    }
  }
}

async function measureClicks(sides, host) {
  const full = sides.find((s) => s.host === host && s.library.key === 'full');
  const one = sides.find((s) => s.host === host && s.library.key === 'one');
  for (const kind of ['favourite', 'tag', 'collection']) {
    if (kind === 'tag') {
      for (const side of [full, one]) await guarded(side.act('openFirstGame'), `${side.label}: the game's page`);
    }
    const bytes = new Map([[full, []], [one, []]]);
    // What the click brought: not the tab's own timed reads of the update status (served_page_side).
    const clickBytes = ({ bytes, timerBytes = 0 }) => bytes - timerBytes;
    const round = (side) => async () => {
      const before = clickBytes(await side.tally());
      const ms = await guarded(side.act('timeClick', kind), `${side.label}: a ${kind} click shown`);
      await guarded(settled(side), `${side.label}: the replies of a ${kind} click`);
      bytes.get(side).push(clickBytes(await side.tally()) - before);
      return ms;
    };
    const { ours } = await compare(`${host.name}: ${kind} click to shown, full folder vs one game`, round(full), round(one),
      undefined, { minPairs: CLICKS, minMs: 0 });
    // The first pair is compare's untimed one.
    reportPairs(`${host.name}: bytes received per ${kind} click, full folder vs one game`, bytes.get(full).slice(1),
      bytes.get(one).slice(1), CLICK_BYTES_RATIO, { text: byteCount });
    if (kind === 'tag') reportFigure(`${host.name}: tag save to "Tags saved" shown, full folder`, ours, { atMost: TAG_SHOWN_MS });
  }
}

const root = await mkdtemp(path.join(os.tmpdir(), 'dorvo-motion-bench-'));
const sides = [];
let server;
let program;
try {
  const load = () => os.loadavg()[0].toFixed(1);
  console.log(`load average ${load()} at the start`);
  await mkdir(path.join(root, 'github'));
  server = await startSlowReleaseServer(path.join(root, 'github'));
  program = await writeStandInGame(root);
  const folders = new Map();
  for (const library of LIBRARIES) {
    const made = path.join(root, library.key, 'made');
    const game = await makeMotionFolder(made, library.games, program, server.env);
    folders.set(library, { made, game });
  }
  for (const host of HOSTS) {
    for (const library of LIBRARIES) {
      const { made, game } = folders.get(library);
      const appData = path.join(root, library.key, host.key);
      await copyMotionFolder(made, appData);
      const label = `${host.name}, ${library.games} game${library.games === 1 ? '' : 's'}`;
      const opened = await guarded(host.open({
        appData,
        env: server.env,
        viewport: VIEWPORT,
        ready: ['showLibrary', library.games],
        home: path.join(root, library.key, `${host.key}-home`),
      }), `${label}: My library`);
      sides.push({ ...opened, host, library, game, appData, label });
    }
  }
  console.log(`data: full folder, ${FULL_LIBRARY_GAMES} games, against one game; My library open at ` +
    `${VIEWPORT.width}x${VIEWPORT.height}; ${WINDOWS} windows of ${WINDOW_MS / 1000} s`);

  const phases = {};
  phases.rest = await motionWindows(sides, FIRST_SETTLE_MS);
  for (const side of sides) await guarded(side.act('playGame', side.game.title), `${side.label}: the game running`);
  phases.game = await motionWindows(sides, SETTLE_MS);
  for (const side of sides) await side.command('stop_game', { gameId: side.game.gameId });
  // The clicks come before the download: queueing one takes the finished downloads out of the
  // full folder's list.
  for (const host of HOSTS) await measureClicks(sides, host);
  for (const side of sides) await guarded(side.act('showLibrary', side.library.games), `${side.label}: My library again`);
  await guarded(Promise.all(sides.map(startDownload)), 'the downloads to start');
  phases.download = await motionWindows(sides, SETTLE_MS);
  for (const side of sides) await side.command('control_download', { id: side.job, action: 'cancel' });
  for (const host of HOSTS) reportMotion(sides, host, phases);
  console.log(`load average ${load()} at the end`);
} finally {
  for (const side of sides) await side.close().catch(() => {});
  await server?.stop();
  // What a failed run left running: a side that was still starting, a stand-in game.
  const left = processTree(process.pid).filter((pid) => pid !== process.pid);
  for (const pid of [...left, ...(program ? processesNaming(program) : [])]) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  await rm(root, { recursive: true, force: true });
}
// A figure over its bound is reported, not failed: a loaded machine moves them.
console.log(comparisons.failed ? `${comparisons.failed} comparison(s) over their bound` : 'every comparison within its bound');
