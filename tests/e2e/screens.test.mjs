// The main screens against the real core over the loopback host: a game added through the
// scripted file dialog reaches the shelves, its page keeps backlog and tags across a restart of
// the core, it launches and shows as running, the shelf view and sort are saved, and the backup
// buttons reach the core. Screenshots of each screen land in build/screenshots/.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { buildDir, guardWaits, launchBrowser, repoRoot, startLauncher, waitFor } from "./harness.mjs";

const program = path.join(buildDir, "test-programs", "record_launch");
const shots = path.join(repoRoot, "build", "screenshots");
const TITLE = "Lantern Trials";
let root;
let appData;
let browser;
let launcher;

before(async () => {
  root = await mkdtemp(path.join(os.tmpdir(), "dorvo-screens-e2e-"));
  appData = path.join(root, "appdata");
  await mkdir(shots, { recursive: true });
  browser = await launchBrowser();
});
after(async () => {
  await launcher?.stop();
  await browser?.close();
  if (root) await rm(root, { recursive: true, force: true });
});

async function open(viewport = { width: 1280, height: 840 }) {
  const context = guardWaits(await browser.newContext({ viewport, reducedMotion: "reduce" }));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e));
  await page.goto(launcher.url);
  await page.locator("main h1").first().waitFor();
  await loaded(page);
  return { context, page, errors };
}

// The first state read has arrived: the sidebar counts the core's library entries.
async function loaded(page) {
  const count = String((await snapshot()).entries.length);
  const badge = page.locator(".main-nav button", { hasText: "My library" }).locator("b");
  await waitFor(async () => (await badge.textContent()) === count, "the first state read");
}

async function go(page, query) {
  await page.goto(`${launcher.origin}/${query}`);
  await page.locator("main h1").first().waitFor();
  await loaded(page);
}
const notice = (page) => page.locator('.feedback[role="status"] span');
const alert = (page) => page.locator('.message-region > .feedback[role="alert"] span');
const snapshot = () => launcher.call("snapshot", { includeReleases: false });

async function shoot(page, name, size) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(() => [...document.images].filter((img) => img.loading !== "lazy").every((img) => img.complete));
  await page.screenshot({ path: path.join(shots, `screens-${name}-${size.width}x${size.height}.png`) });
}

test("a custom game travels from the add dialog to the shelves, its page and back after a restart", async () => {
  launcher = await startLauncher({ appData, dialogAnswers: [program] });
  const { context, page, errors } = await open();

  // Keyboard only: the dialog opens from the top bar, takes the title, submits with Enter.
  await page.getByRole("button", { name: "Add a game" }).focus();
  await page.keyboard.press("Enter");
  const dialog = page.getByRole("dialog", { name: "Add a game of your own" });
  await dialog.waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.placeholder), "Name your game");
  await page.keyboard.type(TITLE);
  await page.keyboard.press("Enter");
  await page.locator("main h1", { hasText: TITLE }).waitFor();
  assert.equal(await notice(page).textContent(), `${TITLE} added to your local library.`);
  assert.equal(await dialog.count(), 0);
  const [entry] = (await snapshot()).entries;
  assert.equal(entry.title, TITLE);

  // Escape with no dialog open closes the game page.
  await page.keyboard.press("Escape");
  await page.locator("main h1", { hasText: "Welcome to your" }).waitFor();
  assert.equal(await page.locator(".library-pulse strong").first().textContent(), "01");

  await go(page, "?screen=library");
  const card = page.locator(".game-card", { hasText: TITLE });
  await card.waitFor();
  assert.equal(await card.locator(".status-pill").textContent(), "In library");
  await card.getByRole("button", { name: `View ${TITLE} · In library` }).click();
  assert.equal(await page.locator(".back-link").textContent(), " Back to library");

  // Tabs: arrow keys move selection and focus, wrapping; Home and End jump.
  const tabs = page.getByRole("tab");
  assert.deepEqual(await tabs.allTextContents(), ["Overview", "My notes", "Manage files"]);
  await page.getByRole("tab", { name: "Overview" }).focus();
  await page.keyboard.press("ArrowLeft");
  assert.equal(await page.evaluate(() => document.activeElement.id), "tab-manage");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.evaluate(() => document.activeElement.id), "tab-overview");
  await page.keyboard.press("End");
  await page.keyboard.press("Home");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.getByRole("tab", { name: "My notes" }).getAttribute("aria-selected"), "true");
  const notes = page.locator("#game-notes");
  assert.equal(await notes.getAttribute("maxlength"), "4000");
  await notes.fill("Bring the lantern.");
  await page.getByRole("button", { name: "Save notes" }).click();
  await waitFor(async () => (await notice(page).textContent()) === "Local notes saved.", "the notes notice");

  // A custom game has no ignore or follow toggle.
  assert.equal(await page.getByRole("button", { name: "Ignore in discovery" }).count(), 0);
  await page.getByLabel("Backlog status").selectOption("playing");
  await waitFor(async () => (await snapshot()).preferences.games[entry.gameId]?.backlog === "playing", "the backlog");
  await page.getByLabel(`Tags for ${TITLE}`).fill("Couch night, couch NIGHT, Next up");
  assert.equal(await page.locator(".tags-foot [role=status]").textContent(), "Unsaved changes");
  await page.getByRole("button", { name: "Save tags" }).click();
  await waitFor(async () => (await notice(page).textContent()) === "Tags saved on this computer.", "the tags notice");
  await page.getByRole("button", { name: "Pin to home" }).click();
  await page.getByRole("button", { name: "Pinned to home" }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();

  // The core restarts on the same data folder: the changes are still there.
  await launcher.stop();
  launcher = await startLauncher({ appData, dialogAnswers: [] });
  const state = await snapshot();
  const prefs = state.preferences.games[entry.gameId];
  assert.equal(prefs.backlog, "playing");
  assert.deepEqual(prefs.tags, ["couch NIGHT", "Next up"]);
  assert.equal(prefs.notes, "Bring the lantern.");

  const again = await open();
  await go(again.page, "?screen=home");
  await again.page.locator(".shelf", { hasText: "Your front row." }).locator(".game-card", { hasText: TITLE }).waitFor();
  await again.page.locator(".game-card", { hasText: TITLE }).getByRole("button", { name: `View ${TITLE} · In library` }).click();
  assert.equal(await again.page.getByLabel("Backlog status").inputValue(), "playing");
  assert.equal(await again.page.locator(".tags-foot [role=status]").textContent(), "2/12 tags");
  assert.deepEqual(again.errors, []);
  await again.context.close();
});

test("the game launches and shows as running; the shelf view and sort are saved", async () => {
  const [entry] = (await snapshot()).entries;
  await launcher.call("save_launch_options", {
    gameId: entry.gameId,
    arguments: `'${path.join(root, "report.json")}' --wait`,
    version: "e2e",
  });
  const { context, page, errors } = await open();
  await go(page, "?screen=library");
  await page.getByRole("button", { name: "list view" }).click();
  await waitFor(async () => (await snapshot()).preferences.settings.view === "list", "the list view setting");
  const row = page.locator(".game-list article", { hasText: TITLE });
  await row.waitFor();
  await page.getByLabel("Sort games").selectOption("recent");
  await waitFor(async () => (await snapshot()).preferences.settings.sort === "recent", "the sort setting");
  await row.getByRole("button", { name: "Play" }).click();
  assert.equal(await notice(page).textContent(), "Started the selected executable. Tracking this process while Dorvo is open.");
  const running = row.getByRole("button", { name: "Running" });
  await running.waitFor();
  assert.equal(await running.isDisabled(), true);

  await row.locator(".list-title").click();
  await page.getByRole("button", { name: /^Running · / }).waitFor();
  await page.getByRole("button", { name: /^Running · / }).click();
  // Stopping asks first.
  await page.getByRole("dialog", { name: "Stop the tracked process?" }).getByRole("button", { name: "Stop process" }).click();
  await waitFor(async () => (await snapshot()).running.length === 0, "the stop");
  await page.getByRole("button", { name: "Play now" }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test("settings save the switches and hand backups to the core", async () => {
  const { context, page, errors } = await open();
  await go(page, "?screen=settings");
  // Online is the stored `offline` inverted; only switching it off is tried (no release check runs).
  const online = page.getByRole("switch", { name: /Enable online features/ });
  const { offline } = (await snapshot()).preferences.settings;
  assert.equal(await online.isChecked(), !offline);
  if (!offline) {
    await online.click();
    await waitFor(async () => (await snapshot()).preferences.settings.offline === true, "offline stored");
    await page.locator(".local-status", { hasText: "Offline · local library" }).waitFor();
  }
  await page.getByRole("switch", { name: /Pause downloads while playing/ }).click();
  await waitFor(async () => (await snapshot()).preferences.settings.pauseDownloadsWhilePlaying === false, "the switch");
  await page.getByLabel("Card density").selectOption("compact");
  await waitFor(async () => (await snapshot()).preferences.settings.density === "compact", "the density");
  assert.equal(await page.locator(".storage-meter strong").textContent(), "0 B");

  // Export to a scripted file, merge it back; a dismissed open dialog shows the core's sentence.
  const backup = path.join(root, "library-backup.json");
  await launcher.setDialogAnswers([backup, backup]);
  await page.getByRole("button", { name: "Export library" }).click();
  await waitFor(async () => (await notice(page).count()) > 0, "the export notice");
  assert.equal(await notice(page).textContent(),
    "Library backup exported. Keep it private: it contains local file paths and notes.");
  await page.getByRole("button", { name: "Merge backup" }).click();
  const confirm = page.getByRole("dialog", { name: "Merge a library backup?" });
  await confirm.waitFor();
  await page.keyboard.press("Escape");
  await confirm.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Merge backup" }).click();
  await confirm.getByRole("button", { name: "Choose backup" }).click();
  const merged = "Merged 0 verified executable shortcuts; skipped 1 existing or unavailable copies. "
    + "Existing settings and notes were kept. Custom artwork is not included in backups.";
  await waitFor(async () => (await notice(page).count()) && (await notice(page).textContent()) === merged, "the merge summary");
  await page.getByRole("button", { name: "Merge backup" }).click();
  await confirm.getByRole("button", { name: "Choose backup" }).click();
  await waitFor(async () => (await notice(page).count()) && (await notice(page).textContent()) === "Backup import cancelled.",
    "the cancelled merge");

  // Ctrl+K reaches the search from anywhere.
  await page.keyboard.press("Control+k");
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Search games");
  assert.deepEqual(errors, []);
  await context.close();
});

test("screenshots of each screen at the window sizes", async () => {
  const [entry] = (await snapshot()).entries;
  for (const size of [{ width: 1280, height: 840 }, { width: 900, height: 640 }]) {
    const { context, page, errors } = await open(size);
    for (const [name, query] of [["home", "?screen=home"], ["library", "?screen=library"], ["discover", "?screen=discover"],
      ["settings", "?screen=settings"], ["game", "?game=zelda64"]]) {
      await go(page, query);
      await page.locator("main h1").first().waitFor();
      await shoot(page, name, size);
    }
    await go(page, "?screen=library");
    await page.locator(".game-list, .game-grid").first().waitFor();
    await page.getByRole("button", { name: "grid view" }).click();
    await page.locator(".game-grid").waitFor();
    await shoot(page, "library-grid", size);
    await page.getByRole("button", { name: `View ${TITLE}` }).first().click();
    await page.locator("main h1", { hasText: TITLE }).waitFor();
    await shoot(page, "custom-game", size);
    assert.deepEqual(errors, []);
    await context.close();
  }
  assert.ok(entry);
});
