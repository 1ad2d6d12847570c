// A game's package downloaded by the real launcher over its loopback IPC,
// from a fake GitHub on 127.0.0.1 behind a test CA made here (reached through
// DORVO_CONNECT_TO and DORVO_EXTRA_CA): the release check, the queue, a stop
// in mid-download, a restart, and the resume from the partial file's length.
import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { fakeGithubEnv, makeTestCertificates, startLauncher, waitFor } from "./harness.mjs";
import { peBytes, zip } from "./page/zip-package.mjs";

const REPOSITORY = "Zelda64Recomp/Zelda64Recomp";
const TAG = "v9.9.0-e2e";
const ASSET = `Zelda64Recompiled-${TAG}-Windows.zip`;
const ASSET_ID = 9090;
const DOWNLOAD_PATH = `/${REPOSITORY}/releases/download/${TAG}/${ASSET}`;

let scratch;
let github;
let appData;
let slow = true;
const ranges = [];

const PACKAGE = zip([
  ["Zelda64Recompiled.exe", peBytes()],
  ["assets/data.bin", randomBytes(3 * 1024 * 1024)],
]);
const DIGEST = createHash("sha256").update(PACKAGE).digest("hex");

function latestRelease() {
  return {
    id: 515151,
    tag_name: TAG,
    name: "Zelda 64: Recompiled (download test)",
    body: "",
    html_url: `https://github.com/${REPOSITORY}/releases/tag/${TAG}`,
    published_at: "2026-12-01T10:00:00Z",
    draft: false,
    prerelease: false,
    assets: [
      {
        id: ASSET_ID,
        name: ASSET,
        size: PACKAGE.length,
        browser_download_url: `https://github.com${DOWNLOAD_PATH}`,
        digest: `sha256:${DIGEST}`,
      },
    ],
  };
}

// The package honours "Range: bytes=N-" itself; while `slow` it trickles.
function servePackage(req, res) {
  const range = req.headers.range;
  ranges.push(range ?? null);
  let from = 0;
  if (range) {
    from = Number(/^bytes=(\d+)-$/.exec(range)[1]);
    res.writeHead(206, {
      "Content-Type": "application/octet-stream",
      "Content-Length": PACKAGE.length - from,
      "Content-Range": `bytes ${from}-${PACKAGE.length - 1}/${PACKAGE.length}`,
    });
  } else {
    res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": PACKAGE.length });
  }
  if (!slow) return res.end(PACKAGE.subarray(from));
  let at = from;
  const timer = setInterval(() => {
    if (res.destroyed || at >= PACKAGE.length) {
      clearInterval(timer);
      if (!res.destroyed) res.end();
      return;
    }
    res.write(PACKAGE.subarray(at, at + 16 * 1024));
    at += 16 * 1024;
  }, 20);
  res.on("close", () => clearInterval(timer));
}

async function startFakeGithub(dir) {
  const server = https.createServer(
    { key: await readFile(path.join(dir, "server.key")), cert: await readFile(path.join(dir, "server.pem")) },
    (req, res) => {
      if (req.method === "GET" && req.headers.host === "api.github.com" &&
          req.url === `/repos/${REPOSITORY}/releases/latest`) {
        const body = JSON.stringify(latestRelease());
        res.writeHead(200, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(body) });
        return res.end(body);
      }
      if (req.method === "GET" && req.headers.host === "github.com" && req.url === DOWNLOAD_PATH)
        return servePackage(req, res);
      res.writeHead(404, { "Content-Type": "application/json" });
      res.end('{"message":"Not Found"}');
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

function launch() {
  return startLauncher({ appData, env: fakeGithubEnv(github, scratch) });
}

const dataFolder = () => path.join(appData, "com.marrowvista.launcher.testers");
const partialFile = (jobId) => path.join(dataFolder(), "downloads", `${jobId}-${ASSET_ID}.part`);
const jobOf = async (launcher) => (await launcher.call("snapshot", { includeReleases: false })).downloads[0];

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-download-e2e-"));
  await makeTestCertificates(scratch, ["github.com", "api.github.com"]);
  github = await startFakeGithub(scratch);
  appData = path.join(scratch, "appdata");
  await mkdir(dataFolder(), { recursive: true });
  await writeFile(
    path.join(dataFolder(), "preferences-v1.json"),
    JSON.stringify({ version: 1, settings: { offline: false, checkUpdatesOnStart: false } }),
  );
});

after(async () => {
  await new Promise((resolve) => (github ? github.close(resolve) : resolve()));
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
  assert.deepEqual(ranges, [null]);

  launcher = await launch();
  try {
    const paused = await jobOf(launcher);
    assert.deepEqual([paused.id, paused.status, paused.error, paused.speed],
      [jobId, "paused", "Paused when the app closed. Resume when ready.", 0]);
    const kept = (await stat(partialFile(jobId))).size;
    assert.ok(kept > 0 && kept < PACKAGE.length, String(kept));

    slow = false;
    assert.equal(await launcher.call("control_download", { id: jobId, action: "resume" }), null);
    await waitFor(async () => ["complete", "failed"].includes((await jobOf(launcher)).status),
      "the download to finish");
    assert.deepEqual(ranges, [null, `bytes=${kept}-`]);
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
