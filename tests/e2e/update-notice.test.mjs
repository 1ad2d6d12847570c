// The tester update in the page, against the real launcher and a fake feed on 127.0.0.1 that
// offers 0.15.12 signed with a key made here: "Check for updates" shows checking, then the
// download in the card and the notice, then the signature failure with "Retry update". The
// launcher trusts only its own key, so the ready state is reached by answering the status poll
// in the browser: the notice and card offer the restart, a blocker holds it back, offline mode
// keeps it and disables the check, and the core refuses a restart with nothing staged.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { FEED_HOST, makeMinisignKeys, startFakeUpdateFeed } from "../support/fake_update_feed.mjs";
import { launchBrowser, makeTestCertificates, waitFor } from "./harness.mjs";
import { WINDOW_SIZES, openLauncherPage, screenshot, seededAppData, startLauncher } from "./page/launcher-page.mjs";

const VERSION = "0.15.12";
const PACKAGE_PATH = `/testers/releases/lanternoak-testers-${VERSION}-linux-x86_64`;
const PACKAGE_BYTES = 3 * 1048576;
const SIGNATURE_FAILED =
  "This update did not pass signature verification. Your app is unchanged; please report this release.";
const NOTHING_STAGED = "No downloaded update is ready. Check for updates first.";

let scratch;
let browser;
let keys;
let packageBytes;
let packageFile;

before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-update-page-e2e-"));
  await makeTestCertificates(scratch, [FEED_HOST]);
  keys = makeMinisignKeys(scratch);
  packageBytes = Buffer.concat([Buffer.from([0x7f, 0x45, 0x4c, 0x46]), randomBytes(PACKAGE_BYTES - 4)]);
  packageFile = path.join(scratch, "package");
  await writeFile(packageFile, packageBytes);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

// A launcher online with automatic checks off (the user's check is the feed's first request),
// a feed of its own and the settings screen open; `use` gets them.
async function withUpdates(viewport, use) {
  const manifest = {
    version: VERSION,
    notes: "Sharper shelves.\nFaster start.",
    pub_date: "2026-12-01T08:30:00Z",
    platforms: {
      "linux-x86_64": {
        url: `https://${FEED_HOST}${PACKAGE_PATH}`,
        signature: keys.sign(packageFile, `timestamp:1796113800\tfile:lanternoak-testers\tversion:${VERSION}`),
      },
    },
  };
  const feed = await startFakeUpdateFeed({ dir: scratch, manifest, packagePath: PACKAGE_PATH, packageBytes });
  const data = await seededAppData({ "preferences-v1.json": { version: 1, settings: { offline: false, checkUpdatesOnStart: false } } });
  await mkdir(path.join(data.data, "launcher-updates-v1"));
  await writeFile(path.join(data.data, "launcher-updates-v1", "settings.json"), '{"automatic":false}');
  const launcher = await startLauncher({
    appData: data.appData,
    env: { DORVO_CONNECT_TO: `${FEED_HOST}:443:127.0.0.1:${feed.port}`, DORVO_EXTRA_CA: path.join(scratch, "ca.pem") },
  });
  try {
    const opened = await openLauncherPage(browser, launcher, { query: "screen=settings", viewport });
    await use({ ...opened, feed, launcher });
  } finally {
    await launcher.stop();
    await feed.close();
    await data.remove();
  }
}

const card = (page) => page.locator(".launcher-updates");
const notice = (page) => page.locator("aside.app-update-notice");

for (const viewport of WINDOW_SIZES) {
  test(`a check downloads a build and fails its signature at ${viewport.width}×${viewport.height}`, async () => {
    await withUpdates(viewport, async ({ page, feed, close }) => {
      const state = card(page).locator(".update-state p");
      await waitFor(async () => (await state.count()) && (await state.textContent()) ===
        "Automatic updates are off. You can still check manually.", "the idle card");
      assert.equal(await card(page).locator(".update-version").textContent(), "v0.15.11");
      assert.equal(await page.locator(".edition").textContent().then((t) => t.trim()), "Dorvo Testers 0.15.11");
      assert.equal(await notice(page).count(), 0);

      await card(page).getByRole("button", { name: "Check for updates" }).click();
      await feed.asked("/testers/latest.json");
      await waitFor(async () => (await state.textContent()) === "Checking for a new tester build…", "checking");
      assert.equal(await card(page).getByRole("button", { name: "Check for updates" }).isDisabled(), true);
      feed.answerManifest();
      await feed.asked(PACKAGE_PATH);
      feed.sendPackage(1048576);
      const measure = card(page).locator(".update-progress span");
      await waitFor(async () => (await measure.count()) && /^\d+\.\d MB of 3\.0 MB · \d+%$/.test(await measure.textContent()),
        "the download line");
      assert.equal(await notice(page).getAttribute("class"), "app-update-notice app-update-downloading");
      assert.equal(await notice(page).locator(".app-update-copy span").first().textContent(),
        `Downloading ${VERSION} in the background…`);
      assert.equal(await card(page).getByRole("progressbar", { name: "Tester update download" }).count(), 1);
      await page.evaluate(() => window.scrollTo(0, 0));
      await screenshot(page, "update-downloading");
      feed.endPackage();

      await waitFor(async () => (await notice(page).getAttribute("class")) === "app-update-notice app-update-error", "the failure");
      assert.equal(await notice(page).locator(".app-update-copy span").first().textContent(),
        "The update could not finish. Your current app is unchanged.");
      assert.equal(await card(page).locator(".update-error").textContent(), SIGNATURE_FAILED);
      assert.equal(await card(page).getByRole("button", { name: "Retry update" }).isEnabled(), true);
      await page.evaluate(() => window.scrollTo(0, 0));
      await screenshot(page, "update-error");
      await card(page).evaluate((section) => section.scrollIntoView({ block: "start" }));
      await screenshot(page, "update-card");

      // The switch by keyboard: saving automatic downloads on.
      const automatic = card(page).getByRole("switch");
      await automatic.focus();
      await page.keyboard.press("Space");
      await waitFor(() => automatic.isChecked(), "the automatic switch");
      await close();
    });
  });
}

const READY = {
  channel: "testers", currentVersion: "0.15.11", status: "ready", automatic: true, version: VERSION,
  notes: "Sharper shelves.", downloaded: PACKAGE_BYTES, total: PACKAGE_BYTES, checkedAt: 1796113800000, error: "",
  restartBlocked: null, offline: false,
};

test("a ready build offers the restart unless something blocks it; the core refuses one with nothing staged", async () => {
  await withUpdates(WINDOW_SIZES[0], async ({ page, goto, close }) => {
    let answer = READY;
    await page.route("**/ipc/launcher_update_status", (route) => route.fulfill({ status: 200, contentType: "application/json",
      body: JSON.stringify(answer) }));
    const restart = notice(page).getByRole("button", { name: "Restart to update" });
    await restart.waitFor();
    assert.equal(await notice(page).locator("strong").textContent(), "A fresh build is ready.");
    assert.equal(await notice(page).locator(".app-update-copy span").first().textContent(),
      `Version ${VERSION} is ready. Restart when it suits you.`);
    assert.equal(await card(page).locator("summary").textContent(), `What’s in version ${VERSION}`);
    for (const size of WINDOW_SIZES) {
      await page.setViewportSize(size);
      await screenshot(page, "update-ready");
    }
    await page.setViewportSize(WINDOW_SIZES[0]);

    const blocker = "Close your game before restarting to update.";
    answer = { ...READY, restartBlocked: blocker };
    await page.locator(".app-update-blocked", { hasText: blocker }).waitFor();
    assert.equal(await restart.isDisabled(), true);
    assert.equal(await restart.getAttribute("title"), blocker);
    const cardRestart = card(page).getByRole("button", { name: "Restart to update" });
    assert.equal(await cardRestart.isDisabled(), true);
    assert.equal(await card(page).locator(".update-blocked").textContent(), blocker);

    answer = { ...READY, offline: true };
    await waitFor(() => restart.isEnabled(), "the restart offline");
    assert.equal(await card(page).getByRole("button", { name: "Check for updates" }).isDisabled(), true);
    assert.equal(await card(page).locator(".update-state p").textContent(), `Version ${VERSION} is ready. Restart when it suits you.`);

    // The notice's details lead to the card; the real core has nothing staged.
    await goto("screen=home");
    await notice(page).getByRole("button", { name: "Update details" }).click();
    await card(page).waitFor();
    await card(page).getByRole("button", { name: "Restart to update" }).click();
    await card(page).locator(".update-error", { hasText: NOTHING_STAGED }).waitFor();
    await close(["launcher_update_restart"]);
  });
});
