// Ending the real launcher from outside, and saves that the system refuses:
// a stop signal runs the same exit work as closing the window and the
// process exits 0; a hostile temporary file or a file-size limit fails one
// save with the store's text while the launcher keeps serving; a server
// that cannot print its address ends at once and says why.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { closeSync, openSync } from "node:fs";
import { link, mkdir, mkdtemp, readdir, readFile, rm, stat, symlink, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { HANG_GUARD_MS, NO_OUTSIDE_HOSTS, buildDir, launcherPath, startLauncher, waitFor } from "./harness.mjs";

const program = path.join(buildDir, "test-programs", "record_launch");
const FOLDER = "com.marrowvista.launcher.testers";
const GAMES = ["zelda64", "shipwright", "openrct2-pc", "faxanadu-recompiled", "metroid-nes-recompiled",
  "wario-world-recomp", "eternal-darkness-recomp", "jersey-devil-recompiled", "um-jammer-lammy-recompiled",
  "parappa-the-rapper-recompiled", "jak-and-daxter-opengoal", "sonic-cd-recompiled",
  "mega-man-2-nes-static-recomp", "mega-man-6-nes-static-recomp", "bubble-bobble-nes-static-recomp",
  "doom-snes-recompiled", "rocket-knight-adventures-recomp", "super-mario-bros-3-nes-recomp",
  "dragon-warrior-iv-nes-recomp", "crazy-taxi-dreamcast-recomp"];

let scratch;
before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-stopping-e2e-"));
});
after(async () => {
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

let folders = 0;
const freshAppData = () => path.join(scratch, `appdata-${++folders}`);
const document = async (appData, name) => JSON.parse(await readFile(path.join(appData, FOLDER, name), "utf8"));

// { code, signal } once the launcher has ended.
function exited(launcher) {
  const child = launcher.process;
  if (child.exitCode !== null || child.signalCode !== null)
    return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  return new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
}

// An imported copy of the test program, started and waiting: its game id and pid.
async function startTrackedGame(launcher) {
  const entry = await launcher.call("import_executable", { title: "Tracked" });
  const report = path.join(scratch, `report-${entry.gameId}.json`);
  await launcher.call("save_launch_options", { gameId: entry.gameId, arguments: `'${report}' --wait`, version: "" });
  const pid = await launcher.call("launch_game", { gameId: entry.gameId });
  await waitFor(() => stat(report).then(() => true, () => false), "the game's report");
  return { gameId: entry.gameId, pid };
}

function endGame(pid) {
  try {
    process.kill(pid, "SIGKILL");
  } catch {}
}

for (const signal of ["SIGTERM", "SIGINT"]) {
  test(`${signal} books the running game's session and exits 0`, async () => {
    const appData = freshAppData();
    const launcher = await startLauncher({ appData, dialogAnswers: [program] });
    let game;
    try {
      game = await startTrackedGame(launcher);
      // Play time is counted in whole seconds of the real clock.
      await new Promise((resolve) => setTimeout(resolve, 1200));
      launcher.process.kill(signal);
      assert.deepEqual(await exited(launcher), { code: 0, signal: null }, launcher.stderr());

      const activity = (await document(appData, "preferences-v1.json")).activity[game.gameId];
      assert.equal(activity.launches, 1);
      assert.equal(activity.sessions.length, 1);
      assert.equal(activity.sessions[0].exitCode, null);
      assert.ok(activity.sessions[0].seconds >= 1, JSON.stringify(activity));
      assert.equal(activity.totalSeconds, activity.sessions[0].seconds);
      // The game itself keeps running.
      assert.doesNotThrow(() => process.kill(game.pid, 0));
    } finally {
      if (game) endGame(game.pid);
      await launcher.stop();
    }

    const again = await startLauncher({ appData });
    try {
      const state = await again.call("snapshot", { includeReleases: false });
      assert.equal(state.preferences.activity[game.gameId].sessions[0].exitCode, null);
    } finally {
      await again.stop();
    }
  });
}

test("a SIGINT that the starter ignored stays ignored, and SIGTERM still stops", async () => {
  // A script's `cmd &` starts the launcher with SIGINT ignored.
  const launcher = await startLauncher({
    appData: freshAppData(),
    command: ["sh", "-c", 'trap "" INT; exec "$0" "$@"'],
  });
  try {
    // The kernel hands a signal to whichever thread it picks, and which one
    // that is changes as threads come and go over the launcher's life. A
    // signal sent by a thread's id starts the pick at that thread, so one per
    // thread stands for every moment.
    const pid = launcher.process.pid;
    const threads = await readdir(`/proc/${pid}/task`);
    assert.ok(threads.length > 1, threads.join(","));
    for (const thread of threads) {
      process.kill(Number(thread), "SIGINT");
      const state = await launcher.call("snapshot", { includeReleases: false });
      assert.equal(state.downloads.length, 0);
    }
    launcher.process.kill("SIGTERM");
    assert.deepEqual(await exited(launcher), { code: 0, signal: null }, launcher.stderr());
  } finally {
    await launcher.stop();
  }
});

test("a SIGTERM right after start still runs the exit work", async () => {
  const appData = freshAppData();
  const launcher = await startLauncher({ appData, dialogAnswers: [program] });
  let game;
  try {
    game = await startTrackedGame(launcher);
    launcher.process.kill("SIGTERM");
    // A second signal during the exit work does not cut it short.
    launcher.process.kill("SIGTERM");
    assert.deepEqual(await exited(launcher), { code: 0, signal: null }, launcher.stderr());
    const activity = (await document(appData, "preferences-v1.json")).activity[game.gameId];
    assert.deepEqual(activity.sessions.map((s) => s.exitCode), [null]);
  } finally {
    if (game) endGame(game.pid);
    await launcher.stop();
  }
});

test("a SIGTERM amid a stream of saves keeps every acknowledged one", async () => {
  const appData = freshAppData();
  const launcher = await startLauncher({ appData });
  const streams = GAMES.slice(0, 4);
  const acknowledged = Object.fromEntries(streams.map((id) => [id, -1]));
  const save = async (gameId) => {
    for (let n = 0; ; n++) {
      try {
        await launcher.call("set_game_preferences", { gameId, value: { notes: `save ${n}` } });
      } catch {
        return;  // the launcher has stopped listening
      }
      acknowledged[gameId] = n;
    }
  };
  const running = streams.map(save);
  await waitFor(() => streams.every((id) => acknowledged[id] >= 5), "a few saves of each stream");
  launcher.process.kill("SIGTERM");
  assert.deepEqual(await exited(launcher), { code: 0, signal: null }, launcher.stderr());
  await Promise.all(running);
  const games = (await document(appData, "preferences-v1.json")).games;
  for (const id of streams) {
    const stored = Number(games[id].notes.replace("save ", ""));
    assert.ok(stored >= acknowledged[id], `${id}: stored ${stored}, acknowledged ${acknowledged[id]}`);
  }
  await launcher.stop();
});

test("a repeated argument key keeps its later member, at the top and inside a record", async () => {
  const launcher = await startLauncher({ appData: freshAppData() });
  try {
    const state = await launcher.request("snapshot", '{"includeReleases":true,"includeReleases":false}');
    assert.equal(state.status, 200);
    assert.equal(state.body.releases, null);
    const saved = await launcher.request(
      "set_game_preferences",
      '{"gameId":"BAD ID","gameId":"zelda64","value":{"favorite":false,"favorite":true}}',
    );
    assert.deepEqual([saved.status, saved.body], [200, null]);
    const after = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(after.preferences.games.zelda64.favorite, true);
  } finally {
    await launcher.stop();
  }
});

test("a save clears a FIFO, a link, an empty folder or a hard link at its temporary name; a full folder fails it, named", async () => {
  const appData = freshAppData();
  const launcher = await startLauncher({ appData });
  const temporary = path.join(appData, FOLDER, "preferences-v1.json.tmp");
  const outside = path.join(scratch, "outside.txt");
  const pin = (gameId) => launcher.call("set_game_preferences", { gameId, value: { pinned: true } });
  try {
    await writeFile(outside, "untouched");
    const plants = [
      () => execFileSync("mkfifo", [temporary]),
      () => symlink(outside, temporary),
      () => mkdir(temporary),
      () => link(outside, temporary),
    ];
    for (const [index, plant] of plants.entries()) {
      await plant();
      assert.equal(await pin(GAMES[index + 1]), null);
      await assert.rejects(stat(temporary), { code: "ENOENT" });
    }
    assert.equal(await readFile(outside, "utf8"), "untouched");

    await mkdir(path.join(temporary, "held"), { recursive: true });
    await assert.rejects(pin("zelda64"), {
      message: `Could not save local data. Something is in the way at ${temporary}; move it elsewhere.`,
    });
    const state = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(state.preferences.games.zelda64, undefined);
    await stat(path.join(temporary, "held"));
    await rm(temporary, { recursive: true });
    assert.equal(await pin("zelda64"), null);
  } finally {
    await launcher.stop();
  }
});

test("a first start clears a FIFO at the preferences' temporary name, and a full folder there ends it naming the path", async () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;

  const cleared = freshAppData();
  await mkdir(path.join(cleared, FOLDER), { recursive: true });
  execFileSync("mkfifo", [path.join(cleared, FOLDER, "preferences-v1.json.tmp")]);
  const launcher = await startLauncher({ appData: cleared });
  try {
    const state = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(state.preferences.settings.offline, false);
    assert.equal(state.warning, "");
  } finally {
    await launcher.stop();
  }

  const blocked = freshAppData();
  const temporary = path.join(blocked, FOLDER, "preferences-v1.json.tmp");
  await mkdir(path.join(temporary, "held"), { recursive: true });
  const run = spawnSync(launcherPath, ["--serve"], { env: { ...env, APPDATA: blocked }, timeout: HANG_GUARD_MS, encoding: "utf8" });
  assert.equal(run.status, 1);
  assert.equal(
    run.stderr,
    `Could not start Dorvo: Could not save local data. Something is in the way at ${temporary}; move it elsewhere.\n`,
  );
});

test("a server whose standard output is a full disk says so on stderr, exits 1 and frees the folder", async () => {
  const appData = freshAppData();
  const env = { ...process.env, DORVO_CONNECT_TO: NO_OUTSIDE_HOSTS, APPDATA: appData };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const full = openSync("/dev/full", "w");
  let run;
  try {
    run = spawnSync(launcherPath, ["--serve"], { env, timeout: HANG_GUARD_MS, encoding: "utf8", stdio: ["ignore", full, "pipe"] });
  } finally {
    closeSync(full);
  }
  assert.equal(run.status, 1, run.stderr);
  assert.equal(run.stderr, "Could not start Dorvo: Could not print the server address: No space left on device.\n");
  // The next start serves the same folder.
  const launcher = await startLauncher({ appData });
  await launcher.stop();
});

test("a save past the file-size limit fails with the store's text and the launcher keeps serving", async () => {
  const appData = freshAppData();
  // 64 KiB: the first start's documents fit, a few games' long notes do not.
  const launcher = await startLauncher({ appData, command: ["prlimit", "--fsize=65536", "--"] });
  try {
    const notes = "n".repeat(4000);
    let failure;
    let saved = 0;
    for (const gameId of GAMES) {
      try {
        await launcher.call("set_game_preferences", { gameId, value: { notes } });
        saved++;
      } catch (error) {
        failure = { gameId, message: error.message };
        break;
      }
    }
    assert.ok(failure, "every save fitted under the limit");
    assert.equal(failure.message, "Could not flush local data.");
    const state = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(state.preferences.games[failure.gameId], undefined);
    const onDisk = await document(appData, "preferences-v1.json");
    assert.equal(Object.keys(onDisk.games).length, saved);
    // The partial text of the refused save does not hold the disk.
    await assert.rejects(stat(path.join(appData, FOLDER, "preferences-v1.json.tmp")), { code: "ENOENT" });
  } finally {
    await launcher.stop();
  }
});

test("a restart takes away the temporary files killed saves left, a link as itself", async () => {
  const appData = freshAppData();
  await (await startLauncher({ appData })).stop();
  const folder = path.join(appData, FOLDER);
  const outside = path.join(scratch, "outside-tmp.txt");
  await writeFile(outside, "untouched");
  for (const name of ["preferences-v1.json.tmp", "library-v1.json.tmp", "downloads-v1.json.tmp"])
    await writeFile(path.join(folder, name), '{"version":1,"ga');
  await symlink(outside, path.join(folder, "releases-v1.json.tmp"));
  await writeFile(path.join(folder, "notes.json.tmp"), "not the launcher's");
  const launcher = await startLauncher({ appData });
  try {
    const left = (await readdir(folder)).filter((name) => name.endsWith(".json.tmp"));
    assert.deepEqual(left, ["notes.json.tmp"]);
    assert.equal(await readFile(outside, "utf8"), "untouched");
  } finally {
    await launcher.stop();
  }
});

// Pretty JSON as the launcher writes it, so sizes on disk are the launcher's own.
const pretty = (value) => JSON.stringify(value, null, 2);

function gamePreferences(notes) {
  return {
    achievements: {}, favorite: false, wishlist: false, wishlistAddedAt: 0, hidden: false, ignored: false,
    followed: false, collections: [], notes, backlog: "", cover: null, pinned: false, tags: [], seenRelease: "",
  };
}

test("edits grow the preferences to just under their read cap, never past it, and a restart reads them", { timeout: 120000 }, async () => {
  const CAP = 8 * 1024 * 1024;
  // 4,000 characters of four bytes each: the longest notes a game may have.
  const notes = "\u{1F600}".repeat(4000);
  const games = {};
  for (let i = 0; i < 508; i++) games[`filler-${String(i).padStart(4, "0")}`] = gamePreferences(notes);
  const appData = freshAppData();
  const folder = path.join(appData, FOLDER);
  await mkdir(folder, { recursive: true });
  const file = path.join(folder, "preferences-v1.json");
  await writeFile(file, pretty({
    version: 1, games, collections: [], activity: {},
    settings: {
      homeShelves: ["recent"], offline: false, view: "grid", sort: "title", density: "comfortable",
      pauseDownloadsWhilePlaying: true, checkUpdatesOnStart: false, downloadLimitKib: 0,
      downloadSchedule: false, downloadStart: 0, downloadEnd: 360,
    },
    wishlistOrder: [],
    discovery: {
      includeDevelopment: true, managedOnly: false, platform: "", excludedGenres: [], queue: [], cursor: 0,
      visited: [], batch: 0, startedAt: 0,
    },
  }));
  assert.ok((await stat(file)).size < CAP - 40000, "the fixture leaves room for a few edits");

  let launcher = await startLauncher({ appData });
  let accepted;
  let refused;
  try {
    for (const gameId of GAMES) {
      const before = await readFile(file);
      try {
        await launcher.call("set_game_preferences", { gameId, value: { notes } });
        accepted = gameId;
      } catch (error) {
        refused = gameId;
        assert.equal(error.message, "The local data file exceeds its size limit.");
        assert.deepEqual(await readFile(file), before, "a refused edit leaves the file");
        await assert.rejects(stat(`${file}.tmp`), { code: "ENOENT" });
        break;
      }
    }
    assert.ok(accepted && refused, "the edits reached the cap");
    const size = (await stat(file)).size;
    assert.ok(size <= CAP && CAP - size < 16500, `the last accepted edit left ${size} bytes`);
    const state = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(state.preferences.games[refused], undefined);
  } finally {
    await launcher.stop();
  }

  launcher = await startLauncher({ appData });
  try {
    const state = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(state.preferences.games[accepted].notes, notes);
    assert.equal(state.preferences.games[refused], undefined);
    assert.equal(Object.keys(state.preferences.games).length, 508 + GAMES.indexOf(refused));
  } finally {
    await launcher.stop();
  }
});
