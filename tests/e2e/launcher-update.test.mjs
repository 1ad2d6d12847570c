// The tester update seen from the page: the real launcher, its edition line
// polling launcher_update_status, and a fake feed host on 127.0.0.1 that
// offers 0.15.12 signed with a key made here. The launcher trusts only its
// own key, so the download ends in the signature failure and nothing is
// staged. Only the feed host is mapped; every other host is refused.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { mkdir, mkdtemp, readdir, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { FEED_HOST, makeMinisignKeys, startFakeUpdateFeed } from "../support/fake_update_feed.mjs";
import { makeTestCertificates, openPage, startLauncher, waitFor } from "./harness.mjs";

const VERSION = "0.15.12";
const PACKAGE_PATH = `/testers/releases/lanternoak-testers-${VERSION}-linux-x86_64`;
const SIGNATURE_FAILED =
  "This update did not pass signature verification. Your app is unchanged; please report this release.";

let scratch;
let feed;
let launcher;
let updatesFolder;

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-update-e2e-"));
  await makeTestCertificates(scratch, [FEED_HOST]);
  const keys = makeMinisignKeys(scratch);
  const packageBytes = Buffer.concat([Buffer.from([0x7f, 0x45, 0x4c, 0x46]), randomBytes(300000)]);
  const packageFile = path.join(scratch, "package");
  await writeFile(packageFile, packageBytes);
  const manifest = {
    version: VERSION,
    notes: "Browser test build",
    pub_date: "2026-12-01T08:30:00Z",
    platforms: {
      "linux-x86_64": {
        url: `https://${FEED_HOST}${PACKAGE_PATH}`,
        signature: keys.sign(packageFile, `timestamp:1796113800\tfile:lanternoak-testers\tversion:${VERSION}`),
      },
    },
  };
  feed = await startFakeUpdateFeed({ dir: scratch, manifest, packagePath: PACKAGE_PATH, packageBytes });

  // Online, with automatic checks off: the start-up check only looks for a
  // staged update, so the user's check is the feed's first request.
  const appData = path.join(scratch, "appdata");
  const dataFolder = path.join(appData, "com.marrowvista.launcher.testers");
  updatesFolder = path.join(dataFolder, "launcher-updates-v1");
  await mkdir(updatesFolder, { recursive: true });
  await writeFile(path.join(dataFolder, "preferences-v1.json"), JSON.stringify({ version: 1, settings: { offline: false } }));
  await writeFile(path.join(updatesFolder, "settings.json"), '{"automatic":false}');
  launcher = await startLauncher({
    appData,
    env: {
      DORVO_CONNECT_TO: `${FEED_HOST}:443:127.0.0.1:${feed.port}`,
      DORVO_EXTRA_CA: path.join(scratch, "ca.pem"),
    },
  });
});

after(async () => {
  await launcher?.stop();
  await feed?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

test("a check offered a build signed with another key reports each step and stages nothing", async () => {
  const { page, errors, close } = await openPage(launcher);
  const polls = [];
  page.on("response", async (response) => {
    if (!response.url().endsWith("/ipc/launcher_update_status")) return;
    try {
      polls.push(await response.json());
    } catch {}
  });
  const polled = (what, match) => waitFor(() => polls.find(match), what);
  try {
    await waitFor(async () => (await page.locator(".edition").textContent())?.trim() === "Dorvo Testers 0.15.11",
      "the edition line");
    const idle = await polled("an idle poll", (s) => s.status === "idle");
    assert.equal(idle.automatic, false);
    assert.equal(feed.requests.length, 0);

    assert.equal(await launcher.call("launcher_update_check"), null);
    await feed.asked("/testers/latest.json");
    await polled("a checking poll", (s) => s.status === "checking");
    feed.answerManifest();

    await feed.asked(PACKAGE_PATH);
    feed.sendPackage(100000);
    const first = await polled("a downloading poll", (s) => s.status === "downloading" && s.downloaded > 0);
    assert.equal(first.version, VERSION);
    assert.equal(first.total, 300004);
    feed.sendPackage(100000);
    await polled("the count rising", (s) => s.status === "downloading" && s.downloaded > first.downloaded);
    feed.endPackage();

    const failed = await polled("the failure", (s) => s.status === "error");
    assert.equal(failed.error, SIGNATURE_FAILED);
    assert.deepEqual((await readdir(updatesFolder)).sort(), ["settings.json"]);
    const packageRequest = feed.requests.find((r) => r.url === PACKAGE_PATH);
    assert.equal(packageRequest.headers["user-agent"], "lanternoak-testers-updater");
    assert.deepEqual(errors, []);
  } finally {
    await close();
  }
});
