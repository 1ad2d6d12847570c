// Installations killed on the way: the real launcher installs a many-file
// package from a fake GitHub on 127.0.0.1 (behind a test CA made here) and is
// killed with SIGKILL at points drawn from fixed seeds while it stages and
// activates; after each restart no staging folder, journal or unrecorded
// version folder is left, and the install that finally completes verifies
// healthy. Then kills amid its uninstall leave either no entry or one that
// says its uninstall was interrupted, and the uninstall then finishes.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { access, readdir, readFile } from "node:fs/promises";
import https from "node:https";
import path from "node:path";
import { after, before, test } from "node:test";

import { fakeGithubEnv, makeTestCertificates, startLauncher, waitFor } from "./harness.mjs";
import { ONLINE_PREFERENCES, seededAppData } from "./page/launcher-page.mjs";
import { peBytes, zip } from "./page/zip-package.mjs";

const REPOSITORY = "Zelda64Recomp/Zelda64Recomp";
const TAG = "v9.8.0-e2e";
const ASSET = `Zelda64Recompiled-${TAG}-Windows.zip`;
const ASSET_ID = 9080;
const DOWNLOAD_PATH = `/${REPOSITORY}/releases/download/${TAG}/${ASSET}`;
const FILES = 2500;

// A small seeded generator, so every run kills at the same points.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const random = generator(44);
const PACKAGE = zip([
  ["Zelda64Recompiled.exe", peBytes()],
  ...Array.from({ length: FILES }, (_, i) => [
    `assets/${Math.floor(i / 250)}/${i}.bin`,
    Buffer.from(Array.from({ length: 512 }, () => Math.floor(random() * 256))),
  ]),
]);
const DIGEST = createHash("sha256").update(PACKAGE).digest("hex");

let folder;
let scratch;
let github;
let appData;

async function startFakeGithub(dir) {
  const release = JSON.stringify({
    id: 808080,
    tag_name: TAG,
    name: "Zelda 64: Recompiled (kill test)",
    body: "",
    html_url: `https://github.com/${REPOSITORY}/releases/tag/${TAG}`,
    published_at: "2026-12-01T10:00:00Z",
    draft: false,
    prerelease: false,
    assets: [{ id: ASSET_ID, name: ASSET, size: PACKAGE.length, browser_download_url: `https://github.com${DOWNLOAD_PATH}`, digest: `sha256:${DIGEST}` }],
  });
  const server = https.createServer(
    { key: await readFile(path.join(dir, "server.key")), cert: await readFile(path.join(dir, "server.pem")) },
    (req, res) => {
      if (req.headers.host === "api.github.com" && req.url === `/repos/${REPOSITORY}/releases/latest`) {
        res.writeHead(200, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(release) });
        return res.end(release);
      }
      if (req.headers.host === "github.com" && req.url === DOWNLOAD_PATH) {
        const from = Number(/^bytes=(\d+)-$/.exec(req.headers.range || "")?.[1] || 0);
        res.writeHead(from ? 206 : 200, {
          "Content-Type": "application/octet-stream",
          "Content-Length": PACKAGE.length - from,
          ...(from ? { "Content-Range": `bytes ${from}-${PACKAGE.length - 1}/${PACKAGE.length}` } : {}),
        });
        return res.end(PACKAGE.subarray(from));
      }
      res.writeHead(404, { "Content-Type": "application/json" });
      res.end('{"message":"Not Found"}');
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

const dataFolder = () => folder.data;
const gameFolder = () => path.join(dataFolder(), "games", "zelda64");

function launch() {
  return startLauncher({ appData, env: fakeGithubEnv(github, scratch) });
}

// The library's entries as saved.
async function savedEntries() {
  let library;
  try {
    library = JSON.parse(await readFile(path.join(dataFolder(), "library-v1.json"), "utf8"));
  } catch {
    return [];
  }
  return Array.isArray(library.entries) ? library.entries : Object.values(library.entries);
}

// The version folders the library names: its kept versions and the copies
// it keeps no more, which stay named until their files are gone.
async function recordedFolders() {
  return (await savedEntries())
    .filter((e) => e.managed)
    .flatMap((e) => [e.managed.current, ...e.managed.previous, ...(e.managed.unkept ?? [])])
    .map((v) => path.basename(v.root));
}

// Whether no copy the library keeps no more is still marked as being removed.
async function removalsEnded() {
  return !(await savedEntries()).some((e) => (e.managed?.unkept ?? []).some((u) => u.removing));
}

// What a killed run could have left in the game folder.
async function leftovers() {
  const names = await readdir(gameFolder()).catch(() => []);
  const recorded = await recordedFolders();
  return names.filter((n) => n.startsWith("stage-") || n.startsWith(".lanternoak-staging-") ||
    (n.startsWith("release-") && !recorded.includes(n)));
}

// The files left in the game's version folders.
async function engineFiles() {
  const names = await readdir(gameFolder(), { recursive: true, withFileTypes: true }).catch(() => []);
  return names.filter((entry) => entry.isFile()).length;
}

before(async () => {
  folder = await seededAppData({ "preferences-v1.json": ONLINE_PREFERENCES });
  ({ root: scratch, appData } = folder);
  await makeTestCertificates(scratch, ["github.com", "api.github.com"]);
  github = await startFakeGithub(scratch);
});
after(async () => {
  await new Promise((resolve) => (github ? github.close(resolve) : resolve()));
  await folder?.remove();
});

test("kills while installing leave nothing behind, and kills while uninstalling leave a truthful entry that finishes", async () => {
  const delays = generator(7);
  let launcher = await launch();
  try {
    await launcher.call("check_release", { gameId: "zelda64" });
    let jobId = await launcher.call("queue_install", { gameId: "zelda64", assetId: ASSET_ID });
    for (let kill = 0; kill < 4; kill++) {
      // From the moment a staging folder appears, somewhere in the staging,
      // the preservation, the rename or the library write.
      await waitFor(async () => (await readdir(gameFolder()).catch(() => [])).some((n) => n.startsWith("stage-")),
        "a staging folder", { intervalMs: 2 });
      await new Promise((resolve) => setTimeout(resolve, Math.floor(delays() * 250)));
      const exited = new Promise((resolve) => launcher.process.once("exit", resolve));
      launcher.process.kill("SIGKILL");
      await exited;
      await launcher.stop();

      launcher = await launch();
      assert.deepEqual(await leftovers(), [], `after kill ${kill}`);
      const job = (await launcher.call("snapshot", { includeReleases: false })).downloads.find((j) => j.id === jobId);
      if (job.status === "complete") {
        // A kill amid the removal of the copies that install left: the start
        // finishes it apart, and another install of the game waits for it.
        await waitFor(removalsEnded, "the cut-short removal to end");
        jobId = await launcher.call("queue_install", { gameId: "zelda64", assetId: ASSET_ID });
      } else {
        assert.equal(await launcher.call("control_download", { id: jobId, action: "resume" }), null);
      }
    }
    await waitFor(async () => {
      const job = (await launcher.call("snapshot", { includeReleases: false })).downloads.find((j) => j.id === jobId);
      return job.status === "complete" || job.status === "failed";
    }, "the last install to end");
    const job = (await launcher.call("snapshot", { includeReleases: false })).downloads.find((j) => j.id === jobId);
    assert.deepEqual([job.status, job.error], ["complete", ""]);
    assert.deepEqual(await leftovers(), []);
    // The versions the last install left behind go after it completes and
    // apart from it: the new copy verifies at once, and the uninstall waits
    // until they are gone.
    const report = await launcher.call("verify_game", { gameId: "zelda64" });
    assert.deepEqual(report, { checked: FILES + 1, healthy: FILES + 1, missing: [], changed: [] });
    await waitFor(removalsEnded, "the replaced versions' removal to end");

    // Kills amid the uninstall, each once a seeded share of the engine files
    // left is gone: after every restart the entry is gone, or it says its
    // uninstall was interrupted (and refuses a launch) while it still names
    // an executable that is there; the same command then goes on with it.
    const where = generator(58);
    let interrupted = 0;
    let answered = 0;
    for (let kill = 0; kill < 4 && (await savedEntries()).some((e) => e.gameId === "zelda64"); kill++) {
      const before = await engineFiles();
      const target = Math.floor(before * (0.2 + where() * 0.7));
      let replied = false;
      const uninstalling = launcher.call("uninstall_game", { gameId: "zelda64" })
        .catch(() => {}).finally(() => { replied = true; });
      await waitFor(async () => replied || (await engineFiles()) <= target, "the uninstall to reach its kill point",
        { timeoutMs: 60000, intervalMs: 0 });
      // The Core answers while the files go, and shows the uninstall running
      // (the entry is gone only once it has ended).
      if (!replied) {
        const shown = (await launcher.call("snapshot", { includeReleases: false })).entries.find((e) => e.gameId === "zelda64");
        if (shown) {
          assert.equal(shown.uninstall, "running", `before uninstall kill ${kill}`);
          answered += 1;
        }
      }
      const exited = new Promise((resolve) => launcher.process.once("exit", resolve));
      launcher.process.kill("SIGKILL");
      await exited;
      await uninstalling;
      await launcher.stop();
      launcher = await launch();
      const saved = (await savedEntries()).find((e) => e.gameId === "zelda64");
      const shown = (await launcher.call("snapshot", { includeReleases: false })).entries.find((e) => e.gameId === "zelda64");
      if (!saved) {
        assert.equal(shown, undefined, `after uninstall kill ${kill}`);
        continue;
      }
      interrupted += 1;
      assert.deepEqual([saved.uninstallStarted, shown.uninstall], [true, "interrupted"], `after uninstall kill ${kill}`);
      assert.ok(await access(saved.executable).then(() => true, () => false), `after uninstall kill ${kill}`);
      await assert.rejects(launcher.call("launch_game", { gameId: "zelda64" }),
        { message: "This game's uninstall was interrupted. Finish the uninstall or repair the game first." });
    }
    // 2,500 files take far longer to go than a poll of the folder: the kill
    // points fall inside the deletion.
    assert.ok(interrupted > 0 && answered > 0, `interrupted ${interrupted}, snapshots answered ${answered}`);
    if ((await savedEntries()).some((e) => e.gameId === "zelda64")) {
      const sentence = await launcher.call("uninstall_game", { gameId: "zelda64" });
      assert.match(sentence, /^Removed \d+ unchanged engine files\. Preserved saves, unknown files and 0 changed engine files in the game folders\.$/);
    }
    assert.equal((await savedEntries()).find((e) => e.gameId === "zelda64"), undefined);
    assert.equal((await launcher.call("snapshot", { includeReleases: false })).entries.length, 0);
    assert.equal(await engineFiles(), 0, "every engine file is gone");
  } finally {
    await launcher.stop();
  }
});
