// The launcher's flags, as a user at a terminal meets them: help and the
// version on stdout with exit 0, a flag it does not know refused with 2.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { launcherPath, repoRoot } from "./harness.mjs";

const projectVersion = readFileSync(path.join(repoRoot, "CMakeLists.txt"), "utf8").match(/project\(\S+ VERSION (\S+)/)[1];

const run = (...args) =>
  spawnSync(launcherPath, args, { encoding: "utf8", env: { ...process.env, APPDATA: "/nonexistent-dorvo-appdata" } });

test("--help and -h explain the modes, the data folder and the environment on stdout", () => {
  for (const flag of ["--help", "-h"]) {
    const r = run(flag);
    assert.equal(r.status, 0, r.stderr);
    assert.equal(r.stderr, "");
    assert.match(r.stdout, /^Usage: lanternoak-testers \[--serve \[--port N\]\]\n/);
    for (const words of ["--serve", "--port N", "Serving on http://127.0.0.1:PORT/?token=TOKEN",
      "$APPDATA/com.marrowvista.launcher.testers", "~/.local/share/com.marrowvista.launcher.testers",
      "XDG_DATA_HOME", "WINEPREFIX", "wine creates its own ~/.wine", "DISPLAY, WAYLAND_DISPLAY"])
      assert.ok(r.stdout.includes(words), `${flag} names ${words}`);
    // Only what a user may set: the test hooks stay out of it.
    assert.doesNotMatch(r.stdout, /DORVO_/);
  }
  // Help starts nothing, so the data folder named above was never made.
  assert.equal(run("--serve", "--help").status, 0);
});

test("--version prints the version", () => {
  const r = run("--version");
  assert.equal(r.status, 0, r.stderr);
  assert.equal(r.stdout, `Dorvo Testers ${projectVersion}\n`);
});

test("a flag it does not know, or a port without --serve, is refused with exit 2", () => {
  const usage = "Usage: lanternoak-testers [--serve [--port N]]\nTry 'lanternoak-testers --help' for more.\n";
  for (const args of [["--bogus"], ["--port", "8080"], ["--serve", "extra"]]) {
    const r = run(...args);
    assert.equal(r.status, 2, args.join(" "));
    assert.equal(r.stdout, "");
    assert.equal(r.stderr, usage);
  }
  const r = run("--serve", "--port", "0");
  assert.equal(r.status, 2);
  assert.equal(r.stderr, "The port must be a number from 1 to 65535.\n");
});
