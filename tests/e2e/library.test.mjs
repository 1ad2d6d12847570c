// A game added through a scripted file dialog and started from the library,
// against the real launcher over the loopback host: the test program records
// its argument vector and folder, the launcher tracks it, stops it and books
// the session.
import assert from "node:assert/strict";
import { mkdtemp, readFile, rm, stat } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { buildDir, startLauncher, waitFor } from "./harness.mjs";

const program = path.join(buildDir, "test-programs", "record_launch");
let launcher;
let scratch;

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-library-e2e-"));
  launcher = await startLauncher({ dialogAnswers: [program] });
});
after(async () => {
  await launcher?.stop();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

test("an imported executable starts, shows as running, stops and leaves a session", async () => {
  const entry = await launcher.call("import_executable", { title: "  Test Game  " });
  assert.equal(entry.title, "Test Game");
  assert.match(entry.gameId, /^custom-\d+$/);
  assert.equal(entry.custom, true);
  assert.equal(entry.executable, program);
  assert.match(entry.sha256, /^[0-9a-f]{64}$/);

  const report = path.join(scratch, "report.json");
  await launcher.call("save_launch_options", {
    gameId: entry.gameId,
    arguments: `'${report}' "two words" --wait`,
    version: "e2e",
  });
  const pid = await launcher.call("launch_game", { gameId: entry.gameId });
  assert.equal(typeof pid, "number");

  await waitFor(() => stat(report).then(() => true, () => false), "the game's report");
  const recorded = JSON.parse(await readFile(report, "utf8"));
  assert.deepEqual(recorded.arguments, ["two words", "--wait"]);
  assert.equal(recorded.workingFolder, path.dirname(program));

  const state = await launcher.call("snapshot", { includeReleases: false });
  assert.deepEqual(state.running.map((r) => [r.gameId, r.pid]), [[entry.gameId, pid]]);
  await assert.rejects(launcher.call("launch_game", { gameId: entry.gameId }), {
    message: "Close the tracked game before changing its files.",
  });

  assert.equal(await launcher.call("stop_game", { gameId: entry.gameId }), null);
  const ended = await waitFor(async () => {
    const s = await launcher.call("snapshot", { includeReleases: false });
    return s.running.length === 0 && s;
  }, "the maintenance ticker to see the end");
  const activity = ended.preferences.activity[entry.gameId];
  assert.equal(activity.launches, 1);
  assert.equal(activity.sessions.length, 1);
  assert.equal(activity.sessions[0].exitCode, 1);
  await assert.rejects(launcher.call("stop_game", { gameId: entry.gameId }), {
    message: "The tracked process has already ended.",
  });
});

test("a dismissed dialog adds nothing", async () => {
  // The scripted answers are used up: the next dialog is dismissed.
  const before = await launcher.call("snapshot", { includeReleases: false });
  assert.equal(await launcher.call("import_executable", { title: "Another" }), null);
  const after = await launcher.call("snapshot", { includeReleases: false });
  assert.equal(after.entries.length, before.entries.length);
  await assert.rejects(launcher.call("import_executable", {}), { message: "Give your game a title." });
});
