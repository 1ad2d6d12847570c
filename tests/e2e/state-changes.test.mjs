// The page's copy of the state, kept by what moved since the state it holds, on both hosts: the
// page's own bridge and state feed (ui/src) run here against the real launcher — its loopback
// host, and its window's calls without a web view (test-programs/window_peer) — through a row of
// things that move the state: an edit, a game that starts and counts its seconds, a download on
// its way and done with its notice, a game removed, a backup merged back, a copy older than the
// launcher keeps, a launcher started anew. After each, the copy the changes built is the state a
// whole read gives at the same version.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { after, before, test } from "node:test";

import {
  NO_OUTSIDE_HOSTS, buildDir, fakeGithubEnv, makeTestCertificates, repoRoot, startLauncher, waitFor,
} from "./harness.mjs";
import { startReleaseServer } from "./page/release-server.mjs";
import { peBytes, zip } from "./page/zip-package.mjs";

const FOLDER = "com.marrowvista.launcher.testers";
const program = path.join(buildDir, "test-programs", "record_launch");
const peerProgram = path.join(buildDir, "test-programs", "window_peer");
const uiModule = (name, tag) => new URL(`file://${path.join(repoRoot, "ui", "src", name)}?${tag}`).href;

const REPOSITORY = "Zelda64Recomp/Zelda64Recomp";
const TAG = "v9.9.1-e2e";
const ASSET = `Zelda64Recompiled-${TAG}-Windows.zip`;
const ASSET_ID = 9191;
const PACKAGE = zip([
  ["Zelda64Recompiled.exe", peBytes()],
  ["assets/data.bin", randomBytes(2 * 1024 * 1024)],
]);

let scratch;
let github;
let loaded = 0;

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-state-changes-e2e-"));
  await makeTestCertificates(scratch, ["github.com", "api.github.com"]);
  github = await startReleaseServer(scratch, {
    repository: REPOSITORY, tag: TAG, asset: ASSET, assetId: ASSET_ID, bytes: PACKAGE,
  });
});

after(async () => {
  await github?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

// A fresh copy of the page's bridge, loaded as a page would load it in `pageWindow`: each page
// (and each launcher run under a test) gets its own, as the bridge decides its host when it loads.
async function loadBridge(pageWindow) {
  globalThis.window = pageWindow;
  return import(uiModule("host/bridge.js", `page=${++loaded}`));
}

async function freshAppData(name) {
  const appData = path.join(scratch, name);
  await mkdir(path.join(appData, FOLDER), { recursive: true });
  await writeFile(path.join(appData, FOLDER, "preferences-v1.json"),
    JSON.stringify({ version: 1, settings: { offline: false, checkUpdatesOnStart: false } }));
  return appData;
}

// The files the dialogs choose, in order: the game to add, the backup written, the backup merged.
const dialogAnswers = (appData) => [program, `${appData}-backup.json`, `${appData}-backup.json`];

// The loopback host: the real launcher with --serve; the page's relative fetches go to it.
async function loopbackHost(appData) {
  const env = fakeGithubEnv(github.server, scratch);
  const start = () => startLauncher({ appData, env, dialogAnswers: dialogAnswers(appData) });
  let launcher = await start();
  const realFetch = globalThis.fetch;
  globalThis.fetch = (url, init) => (String(url).startsWith("/") ? realFetch(`${launcher.origin}${url}`, init) : realFetch(url, init));
  const page = () => loadBridge({ location: { search: `?token=${launcher.token}` }, sessionStorage: { getItem: () => null, setItem() {} } });
  return {
    page,
    whole: () => launcher.call("snapshot", { includeReleases: true, holds: {} }),
    async restart() {
      await launcher.stop();
      launcher = await start();
    },
    async stop() {
      await launcher.stop();
      globalThis.fetch = realFetch;
    },
  };
}

// The window's calls as the web view carries them: messages posted by the page go to the peer
// program, its answers resolve them, and the scripts it would run in the page run against the
// page's window (an EventTarget).
function startWindowPeer(appData, answersFile) {
  const child = spawn(peerProgram, [], {
    env: { ...process.env, ...fakeGithubEnv(github.server, scratch), APPDATA: appData, DORVO_DIALOG_ANSWERS: answersFile },
    stdio: ["pipe", "pipe", "pipe"],
  });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const pending = new Map();
  let nextId = 0;
  let pageWindow = null;
  const ready = new Promise((resolve, reject) => {
    child.on("exit", (code) => reject(new Error(`window_peer ended with ${code}\n${stderr}`)));
    createInterface({ input: child.stdout }).on("line", (line) => {
      const message = JSON.parse(line);
      if (message === "ready") return resolve();
      if (typeof message.script === "string") return pageWindow && new Function("window", message.script)(pageWindow);
      pending.get(message.id)?.(message.reply);
      pending.delete(message.id);
    });
  });
  return {
    ready,
    show: (target) => (pageWindow = target),
    post(text) {
      const id = ++nextId;
      return new Promise((resolve) => {
        pending.set(id, resolve);
        child.stdin.write(`${JSON.stringify({ id, message: text })}\n`);
      });
    },
    stop() {
      if (child.exitCode !== null) return Promise.resolve();
      const ended = new Promise((resolve) => child.once("exit", resolve));
      child.stdin.end();
      return ended;
    },
  };
}

async function windowHost(appData) {
  const answersFile = path.join(scratch, `${path.basename(appData)}-answers.json`);
  await writeFile(answersFile, JSON.stringify(dialogAnswers(appData)));
  let peer = startWindowPeer(appData, answersFile);
  await peer.ready;
  const page = () => {
    const pageWindow = new EventTarget();
    pageWindow.__DORVO_NATIVE__ = true;
    pageWindow.webkit = { messageHandlers: { dorvo: { postMessage: (text) => peer.post(text) } } };
    peer.show(pageWindow);
    return loadBridge(pageWindow);
  };
  return {
    page,
    async whole() {
      const envelope = JSON.parse(await peer.post(JSON.stringify({ command: "snapshot", args: { includeReleases: true, holds: {} } })));
      if (Object.hasOwn(envelope, "error")) throw new Error(envelope.error);
      return envelope.ok;
    },
    async restart() {
      await peer.stop();
      peer = startWindowPeer(appData, answersFile);
      await peer.ready;
    },
    stop: () => peer.stop(),
  };
}

// The page on `host`: its bridge and its state feed, with each reply the feed took kept for the
// test to look at.
async function openPage(host) {
  let bridge = await host.page();
  const { createStateFeed } = await import(uiModule("data/stateFeed.js", "feed"));
  const replies = [];
  const feed = createStateFeed(async (...call) => {
    const reply = await bridge.invoke(...call);
    if (reply !== undefined) replies.push(reply);
    return reply;
  });
  let state = null;
  let told = 0;
  const onChange = () => told++;
  return {
    replies,
    get state() {
      return state;
    },
    call: (command, args) => bridge.invoke(command, args),
    // One read of the polling loop; the new state when there is one.
    async poll() {
      const next = await feed.read({ shown: state, includeReleases: true, poll: true, onChange });
      if (next) state = next;
      return next;
    },
    // A page loaded anew under the same feed (a launcher run under the page).
    async reload() {
      bridge = await host.page();
    },
    told: () => told,
  };
}

// Polls until the page's copy satisfies `check`, then until it stands at the version of a whole
// read made outside the page, and checks that it is that state.
async function settles(host, page, check, what) {
  await waitFor(async () => {
    await page.poll();
    return page.state && check(page.state);
  }, what);
  await waitFor(async () => {
    const whole = await host.whole();
    const held = page.replies.at(-1);
    if (whole.run !== held.run || whole.version !== held.version) {
      await page.poll();
      return false;
    }
    assert.equal(whole.since, null);
    assert.deepStrictEqual(page.state, whole.state, what);
    // The maps come in the core's key order, which is what the page lists them by.
    assert.equal(JSON.stringify(page.state), JSON.stringify(whole.state), what);
    return true;
  }, `${what}: the page at the version of a whole read`);
}

const lastReplyKind = (page) => (page.replies.at(-1).since === null ? "whole" : "changes");

async function journey(host) {
  const page = await openPage(host);
  try {
    await settles(host, page, () => true, "the first read");
    assert.equal(lastReplyKind(page), "whole");
    const run = page.replies.at(-1).run;

    await page.call("set_game_preferences", { gameId: "zelda64", value: { notes: "Water temple next" } });
    await settles(host, page, (s) => s.preferences.games.zelda64?.notes === "Water temple next", "an edit");
    assert.equal(lastReplyKind(page), "changes");
    // A game's first preferences go in the key order the core's map keeps, before those after it.
    await page.call("set_game_preferences", { gameId: "shipwright", value: { pinned: true } });
    await settles(host, page, (s) => s.preferences.games.shipwright?.pinned, "a new member of a map");

    const entry = await page.call("import_executable", { title: "Tracked" });
    const report = path.join(scratch, `report-${path.basename(host.name)}.json`);
    await page.call("save_launch_options", { gameId: entry.gameId, arguments: `'${report}' --wait`, version: "" });
    const pid = await page.call("launch_game", { gameId: entry.gameId });
    const running = (s) => s.running.find((game) => game.gameId === entry.gameId);
    await settles(host, page, (s) => running(s), "a game started");
    const first = running(page.state).seconds;
    await settles(host, page, (s) => running(s)?.seconds > first, "the game's next second");
    assert.equal(lastReplyKind(page), "changes");
    process.kill(pid, "SIGKILL");
    await settles(host, page, (s) => !running(s), "the game ended");
    assert.equal(await page.call("export_backup"), true);

    github.setSlow(true);
    await page.call("check_release", { gameId: "zelda64" });
    const jobId = await page.call("queue_install", { gameId: "zelda64", assetId: ASSET_ID });
    const job = (s) => s.downloads.find((d) => d.id === jobId);
    await settles(host, page, (s) => job(s)?.downloaded > 0, "a download on its way");
    const so_far = job(page.state).downloaded;
    await settles(host, page, (s) => job(s)?.downloaded > so_far, "the download's progress");
    assert.equal(lastReplyKind(page), "changes");
    github.setSlow(false);
    await settles(host, page, (s) => job(s)?.status === "complete" && s.entries.some((e) => e.gameId === "zelda64"),
      "the download done and installed");
    await settles(host, page, (s) => s.notifications.items.some((n) => n.gameId === "zelda64" && n.category === "downloads"),
      "a notice");

    await page.call("remove_game", { gameId: entry.gameId });
    await settles(host, page, (s) => !s.entries.some((e) => e.gameId === entry.gameId), "a game removed");
    assert.equal(lastReplyKind(page), "changes");
    // A backup merged back writes the library's documents anew, the removed shortcut in them.
    assert.match(await page.call("import_backup"), /^Merged 1 verified executable shortcuts/);
    await settles(host, page, (s) => s.entries.some((e) => e.title === "Tracked"), "a backup merged");
    assert.equal(lastReplyKind(page), "changes");

    // Other readers move the launcher on through more versions than it keeps: the page's copy is
    // of one it no longer knows, and it gets the whole state.
    const held = page.replies.at(-1).version;
    for (let n = 0; n < 12; n++) {
      await page.call("set_game_preferences", { gameId: "shipwright", value: { notes: `read ${n}` } });
      await host.whole();
    }
    await settles(host, page, (s) => s.preferences.games.shipwright?.notes === "read 11", "a copy older than the kept ones");
    assert.equal(lastReplyKind(page), "whole");
    assert.ok(page.replies.at(-1).version > held);

    // A launcher started anew knows nothing of the copy the page holds from the last run.
    await host.restart();
    await page.reload();
    await settles(host, page, (s) => page.replies.at(-1).run !== run, "the launcher started anew");
    assert.equal(lastReplyKind(page), "whole");
    assert.equal(page.state.preferences.games.zelda64.notes, "Water temple next");
    await page.call("set_game_preferences", { gameId: "zelda64", value: { notes: "Fire temple" } });
    await settles(host, page, (s) => s.preferences.games.zelda64?.notes === "Fire temple", "an edit in the new run");
    assert.equal(lastReplyKind(page), "changes");
    return page;
  } finally {
    await host.stop();
  }
}

test("the loopback page's copy follows the launcher's state by its changes", async () => {
  const host = await loopbackHost(await freshAppData("loopback"));
  host.name = "loopback";
  await journey(host);
});

test("the window page's copy follows the launcher's state by its changes, told when it moves", async () => {
  const host = await windowHost(await freshAppData("window"));
  host.name = "window";
  const page = await journey(host);
  // Its polls were answered in the page until the window told it the state had moved.
  assert.ok(page.told() > 0);
});
