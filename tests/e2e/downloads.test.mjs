// A game's package downloaded by the real launcher over its loopback IPC,
// from a fake GitHub on 127.0.0.1 behind a test CA made here (reached through
// DORVO_CONNECT_TO and DORVO_EXTRA_CA): the release check, the queue, a stop
// in mid-download, a restart, and the resume from the partial file's length.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { mkdir, mkdtemp, rm, stat, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { fakeGithubEnv, makeTestCertificates, startLauncher, waitFor } from "./harness.mjs";
import { startReleaseServer } from "./page/release-server.mjs";
import { peBytes, zip } from "./page/zip-package.mjs";

const REPOSITORY = "Zelda64Recomp/Zelda64Recomp";
const TAG = "v9.9.0-e2e";
const ASSET = `Zelda64Recompiled-${TAG}-Windows.zip`;
const ASSET_ID = 9090;

let scratch;
let github;
let appData;

const PACKAGE = zip([
  ["Zelda64Recompiled.exe", peBytes()],
  ["assets/data.bin", randomBytes(3 * 1024 * 1024)],
]);

function launch() {
  return startLauncher({ appData, env: fakeGithubEnv(github.server, scratch) });
}

const dataFolder = () => path.join(appData, "com.marrowvista.launcher.testers");
const partialFile = (jobId) => path.join(dataFolder(), "downloads", `${jobId}-${ASSET_ID}.part`);
const jobOf = async (launcher) => (await launcher.call("snapshot", { includeReleases: false })).downloads[0];

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-download-e2e-"));
  await makeTestCertificates(scratch, ["github.com", "api.github.com"]);
  github = await startReleaseServer(scratch, {
    repository: REPOSITORY, tag: TAG, asset: ASSET, assetId: ASSET_ID, bytes: PACKAGE,
    name: "Zelda 64: Recompiled (download test)",
  });
  appData = path.join(scratch, "appdata");
  await mkdir(dataFolder(), { recursive: true });
  await writeFile(
    path.join(dataFolder(), "preferences-v1.json"),
    JSON.stringify({ version: 1, settings: { offline: false, checkUpdatesOnStart: false } }),
  );
});

after(async () => {
  await github?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

test("a download stopped by closing the launcher resumes from its partial file after a restart", async () => {
  let launcher = await launch();
  let jobId;
  try {
    await launcher.call("check_release", { gameId: "zelda64" });
    jobId = await launcher.call("queue_install", { gameId: "zelda64", assetId: ASSET_ID });
    assert.match(jobId, /^zelda64-\d+$/);
    await waitFor(async () => {
      try {
        return (await stat(partialFile(jobId))).size >= 256 * 1024;
      } catch {
        return false;
      }
    }, "part of the package to arrive");
    assert.equal((await jobOf(launcher)).status, "downloading");
  } finally {
    await launcher.stop();
  }
  assert.deepEqual(github.ranges, [null]);

  launcher = await launch();
  try {
    const paused = await jobOf(launcher);
    assert.deepEqual([paused.id, paused.status, paused.error, paused.speed],
      [jobId, "paused", "Paused when the app closed. Resume when ready.", 0]);
    const kept = (await stat(partialFile(jobId))).size;
    assert.ok(kept > 0 && kept < PACKAGE.length, String(kept));

    github.setSlow(false);
    assert.equal(await launcher.call("control_download", { id: jobId, action: "resume" }), null);
    await waitFor(async () => ["complete", "failed"].includes((await jobOf(launcher)).status),
      "the download to finish");
    assert.deepEqual(github.ranges, [null, `bytes=${kept}-`]);
    // The whole package passed its digest check and was installed, which
    // takes its file out of the cache.
    const done = await jobOf(launcher);
    assert.deepEqual([done.status, done.error, done.downloaded, done.speed],
      ["complete", "", PACKAGE.length, 0]);
    await assert.rejects(stat(partialFile(jobId)), { code: "ENOENT" });
  } finally {
    await launcher.stop();
  }
});
