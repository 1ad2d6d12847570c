// The release check of one game against the real launcher: a fake GitHub on
// 127.0.0.1 behind a test CA made here, reached because DORVO_CONNECT_TO maps
// api.github.com to it and DORVO_EXTRA_CA trusts the CA. Nothing else is
// mapped, so the launcher refuses every other host and the page's requests
// outside its own origin are aborted: nothing reaches the internet.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import https from "node:https";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { guardWaits, launchBrowser, makeTestCertificates, startLauncher, waitFor } from "./harness.mjs";

const REPOSITORY = "Zelda64Recomp/Zelda64Recomp";
const TAG = "v9.8.7-e2e";
const NAME = "Zelda 64: Recompiled 9.8.7 (browser test)";
const ASSET = `Zelda64Recompiled-${TAG}-Windows.zip`;
const DIGEST = "ab".repeat(32);

let scratch;
let github;
let launcher;
const received = [];

function latestRelease() {
  return {
    id: 424242,
    tag_name: TAG,
    name: NAME,
    body: "Fixes from the browser test.",
    html_url: `https://github.com/${REPOSITORY}/releases/tag/${TAG}`,
    published_at: "2026-12-01T10:00:00Z",
    draft: false,
    prerelease: false,
    assets: [
      {
        id: 777,
        name: ASSET,
        size: 12345678,
        browser_download_url: `https://github.com/${REPOSITORY}/releases/download/${TAG}/${ASSET}`,
        digest: `sha256:${DIGEST}`,
      },
    ],
  };
}

// GitHub's latest-release route for the one repository; everything else is 404.
async function startFakeGithub(dir) {
  const server = https.createServer(
    { key: await readFile(path.join(dir, "server.key")), cert: await readFile(path.join(dir, "server.pem")) },
    (req, res) => {
      received.push({ method: req.method, url: req.url, rawHeaders: req.rawHeaders, headers: req.headers });
      if (req.method === "GET" && req.url === `/repos/${REPOSITORY}/releases/latest`) {
        const body = JSON.stringify(latestRelease());
        res.writeHead(200, { "Content-Type": "application/json; charset=utf-8", "Content-Length": Buffer.byteLength(body) });
        res.end(body);
      } else {
        res.writeHead(404, { "Content-Type": "application/json" });
        res.end('{"message":"Not Found"}');
      }
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-release-e2e-"));
  await makeTestCertificates(scratch, ["api.github.com"]);
  github = await startFakeGithub(scratch);

  // Online features on; no start-up check, so the only request is the user's.
  const appData = path.join(scratch, "appdata");
  const dataFolder = path.join(appData, "com.marrowvista.launcher.testers");
  await mkdir(dataFolder, { recursive: true });
  await writeFile(
    path.join(dataFolder, "preferences-v1.json"),
    JSON.stringify({ version: 1, settings: { offline: false, checkUpdatesOnStart: false } }),
  );
  launcher = await startLauncher({
    appData,
    env: {
      DORVO_CONNECT_TO: `api.github.com:443:127.0.0.1:${github.address().port}`,
      DORVO_EXTRA_CA: path.join(scratch, "ca.pem"),
    },
  });
});

after(async () => {
  await launcher?.stop();
  await new Promise((resolve) => (github ? github.close(resolve) : resolve()));
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

test("a game's release check asks GitHub once and brings the new release to the page", async () => {
  // Requests outside the launcher's own origin are recorded and aborted.
  const browser = await launchBrowser();
  const context = guardWaits(await browser.newContext());
  const foreign = [];
  await context.route("**/*", (route) => {
    const url = route.request().url();
    if (url.startsWith(`${launcher.origin}/`)) return route.continue();
    foreign.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  try {
    await page.goto(launcher.url);
    await waitFor(
      () => page.evaluate(() => Boolean(sessionStorage.getItem("dorvo.loopback-token.v1"))),
      "the page to keep its launcher token",
    );
    const invoke = (command, args) =>
      page.evaluate(
        async ([command, args]) => {
          const token = sessionStorage.getItem("dorvo.loopback-token.v1");
          const res = await fetch(`/ipc/${command}`, {
            method: "POST",
            headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
            body: JSON.stringify(args),
          });
          return { status: res.status, body: JSON.parse(await res.text()) };
        },
        [command, args],
      );

    // The user opens the game's page and asks GitHub for its newest release.
    const search = new URL(launcher.url).search;
    await page.goto(`${launcher.origin}/${search}${search ? "&" : "?"}game=zelda64`);
    const section = page.locator(".release-section");
    await section.getByRole("button", { name: "Check latest" }).click();
    await waitFor(async () => (await section.locator(".release-line strong").textContent()) === TAG,
      "the page to show the new release");
    await waitFor(async () => (await page.getByText(`Release checked: ${TAG}.`).count()) > 0,
      "the release notice");
    assert.equal(await section.locator(".install-panel strong").textContent(), ASSET);

    // The core stored what the check accepted.
    const state = await invoke("snapshot", { includeReleases: true });
    const release = state.body.releases.zelda64;
    assert.deepEqual(
      [release.gameId, release.releaseId, release.tag, release.name, release.url],
      ["zelda64", 424242, TAG, NAME, `https://github.com/${REPOSITORY}/releases/tag/${TAG}`],
    );
    assert.deepEqual(
      release.assets.map((a) => [a.id, a.name, a.size, a.sha256, a.managed, a.integritySource]),
      [[777, ASSET, 12345678, DIGEST, true, "github"]],
    );

    assert.equal(received.length, 1, JSON.stringify(received.map((r) => r.url)));
    const [request] = received;
    assert.equal(request.method, "GET");
    assert.equal(request.url, `/repos/${REPOSITORY}/releases/latest`);
    const names = [];
    for (let i = 0; i < request.rawHeaders.length; i += 2) names.push(request.rawHeaders[i].toLowerCase());
    assert.deepEqual(names.sort(), ["accept", "host", "user-agent", "x-github-api-version"]);
    assert.equal(request.headers.host, "api.github.com");
    assert.equal(request.headers.accept, "application/vnd.github+json");
    assert.equal(request.headers["x-github-api-version"], "2022-11-28");
    assert.ok(request.headers["user-agent"].startsWith("lanternoak/0.8.0 (+"), request.headers["user-agent"]);
    assert.deepEqual(foreign, []);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
