// Organising the library against the real core over the loopback host: smart and manual
// collections through the editor, the core's refusals inside it, a deletion whose save fails,
// bulk tags on a narrowed shelf, and the home shelves chosen and ordered by keyboard, with the
// play-next panel and the week of play. Screenshots land in build/screenshots/.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  buildDir, launchBrowser, openLauncherPage, repoRoot, screenshotsAtSizes, startLauncher, waitFor,
} from "./harness.mjs";

const program = path.join(buildDir, "test-programs", "record_launch");
const shots = path.join(repoRoot, "build", "screenshots");
const SIZES = [{ width: 1280, height: 840 }, { width: 900, height: 640 }];
let root;
let appData;
let dataFolder;
let browser;
let launcher;

const snapshot = () => launcher.call("snapshot", { includeReleases: false });
const notice = (page) => page.locator('.message-region > .feedback[role="status"] span');
const banner = (page) => page.locator('.message-region > .feedback[role="alert"] span');
const activeLabel = (page) => page.evaluate(() => document.activeElement?.closest("label")?.textContent ?? "");

before(async () => {
  root = await mkdtemp(path.join(os.tmpdir(), "dorvo-organise-e2e-"));
  appData = path.join(root, "appdata");
  dataFolder = path.join(appData, "com.marrowvista.launcher.testers");
  await mkdir(shots, { recursive: true });
  browser = await launchBrowser();

  // Two catalogue games in the library, then a week of play written into the stopped core's data.
  launcher = await startLauncher({ appData, dialogAnswers: [program, program] });
  await launcher.call("import_executable", { gameId: "zelda64", title: null });
  await launcher.call("import_executable", { gameId: "shipwright", title: null });
  await launcher.stop();
  const file = path.join(dataFolder, "preferences-v1.json");
  const document = JSON.parse(await readFile(file, "utf8"));
  const today = new Date();
  const at = (daysBack, hour) =>
    new Date(today.getFullYear(), today.getMonth(), today.getDate() - daysBack, hour).getTime();
  const session = (daysBack, hour, seconds) => ({
    startedAt: at(daysBack, hour), endedAt: at(daysBack, hour) + seconds * 1000, seconds, exitCode: 0,
  });
  const sessions = [session(1, 20, 5400), session(3, 18, 2700), session(5, 9, 1200)];
  document.activity = {
    zelda64: { totalSeconds: 9300, launches: 3, lastPlayed: sessions[0].endedAt, lastSessionSeconds: 5400, sessions },
  };
  await writeFile(file, JSON.stringify(document));
  launcher = await startLauncher({ appData, dialogAnswers: [] });
});
after(async () => {
  await launcher?.stop();
  await browser?.close();
  if (root) await rm(root, { recursive: true, force: true });
});

async function open(viewport = SIZES[0]) {
  const opened = await openLauncherPage(browser, launcher, viewport);
  await go(opened.page, "?screen=home");
  return opened;
}

async function go(page, query) {
  await page.goto(`${launcher.origin}/${query}`);
  await page.locator("main h1").first().waitFor();
  const count = String((await snapshot()).entries.length);
  const badge = page.locator(".main-nav button", { hasText: "My library" }).locator("b");
  await waitFor(async () => (await badge.textContent()) === count, "the first state read");
}

const shootBoth = (page, name, prepare) => screenshotsAtSizes(page, SIZES,
  (size) => path.join(shots, `organise-${name}-${size.width}x${size.height}.png`), prepare);

const collectionNav = (page, name) => page.locator(".collection-nav button", { hasText: name });

test("collections: a smart one with a tag rule, then manual; the core's refusals stay in the dialog", async () => {
  for (const [gameId, tags] of [["zelda64", ["Couch"]], ["shipwright", ["COUCH"]], ["openrct2-pc", ["Couch Night"]]]) {
    await launcher.call("set_game_preferences", { gameId, value: { tags } });
  }
  const { context, page, errors } = await open();
  await page.getByRole("button", { name: "Create collection" }).click();
  const editor = page.getByRole("dialog", { name: "Make a collection" });
  await editor.waitFor();
  assert.equal(await page.evaluate(() => document.activeElement?.placeholder), "The Sunday shelf");
  assert.equal(await editor.getByLabel("Collection name").getAttribute("maxlength"), "48");
  await page.keyboard.type("Sofa games");
  await editor.getByLabel("Collection type").selectOption("smart");
  const match = editor.locator(".dialog-match");
  assert.equal(await match.textContent(), "Choose at least one rule");
  assert.equal(await editor.getByRole("button", { name: "Create collection" }).isDisabled(), true);
  const tag = editor.getByLabel("Has tag");
  assert.equal(await tag.getAttribute("maxlength"), "24");
  await tag.fill("couch");
  assert.equal(await match.textContent(), "2 matching projects");
  await editor.getByLabel("Favourites only").check();
  assert.equal(await match.textContent(), "0 matching projects");
  await editor.getByLabel("Favourites only").uncheck();
  await shootBoth(page, "collection-editor");

  // Enter in the name field submits; the new shelf opens with its rule chip and its two games.
  await editor.getByLabel("Collection name").press("Enter");
  await page.locator("main h1", { hasText: "Sofa games" }).waitFor();
  assert.equal(await editor.count(), 0);
  const summary = page.getByRole("group", { name: "Smart collection rules" });
  assert.deepEqual(await summary.locator(".rule-chip").allTextContents(), ["Tag: couch"]);
  assert.equal(await page.locator(".game-grid .game-card").count(), 2);
  let [stored] = (await snapshot()).preferences.collections;
  assert.deepEqual(stored.rules, { installed: false, favorite: false, unplayed: false, platform: "", kind: "", backlog: "",
    tag: "couch" });
  await shootBoth(page, "collection-smart");

  // Switched to manual it keeps its fields in the dialog but stores no rules.
  await page.getByRole("button", { name: "Edit collection" }).click();
  const edit = page.getByRole("dialog", { name: "Edit your collection" });
  await edit.getByLabel("Collection type").selectOption("manual");
  assert.equal(await edit.locator(".dialog-match").textContent(), "Your hand-picked shelf");
  await edit.getByRole("button", { name: "Save collection" }).click();
  await edit.waitFor({ state: "detached" });
  await waitFor(async () => (await snapshot()).preferences.collections[0].rules === null, "the manual collection");
  await waitFor(async () => (await summary.count()) === 0, "the rule chips to leave");
  await page.locator(".empty h2", { hasText: "A shelf waiting for its first game." }).waitFor();

  // A name that differs only in case is the page's own refusal.
  await page.getByRole("button", { name: "Create collection" }).click();
  await editor.getByLabel("Collection name").fill("SOFA GAMES");
  await editor.getByLabel("Collection name").press("Enter");
  assert.equal(await editor.locator('.dialog-body > [role="alert"]').textContent(), "A collection already uses that name.");
  await editor.getByRole("button", { name: "Close dialog" }).click();

  // The 41st collection: the core refuses it and the dialog stays open with its sentence.
  for (let n = 2; n <= 40; n += 1) {
    await launcher.call("save_collection", { id: null, name: `Shelf ${n}`, color: "blue", rules: null });
  }
  await go(page, "?screen=library");
  await page.getByRole("button", { name: "Create collection" }).click();
  await editor.getByLabel("Collection name").fill("One too many");
  await editor.getByRole("button", { name: "Create collection" }).click();
  await editor.locator('.dialog-body > [role="alert"]', { hasText: "Unsupported preferences version or size." }).waitFor();
  assert.equal(await editor.isVisible(), true);
  assert.equal((await snapshot()).preferences.collections.length, 40);
  await page.keyboard.press("Escape");
  await editor.waitFor({ state: "detached" });
  for (const collection of (await snapshot()).preferences.collections.slice(1)) {
    await launcher.call("delete_collection", { id: collection.id });
  }

  // A deletion whose save fails still lands on the library, with the store's sentence.
  await go(page, "?screen=library");
  await collectionNav(page, "Sofa games").click();
  await page.locator("main h1", { hasText: "Sofa games" }).waitFor();
  const planted = path.join(dataFolder, "preferences-v1.json.tmp");
  await mkdir(path.join(planted, "held"), { recursive: true });
  await page.getByRole("button", { name: "Delete collection" }).click();
  const confirm = page.getByRole("dialog", { name: "Delete this collection?" });
  await confirm.getByRole("button", { name: "Delete collection" }).click();
  await page.locator("main h1", { hasText: "Your library." }).waitFor();
  await banner(page).filter({ hasText: "Could not save local data." }).waitFor();
  await rm(planted, { recursive: true });
  [stored] = (await snapshot()).preferences.collections;
  assert.equal(stored.name, "Sofa games");
  assert.deepEqual(errors, []);
  await context.close();
});

test("bulk tags reach only the selected games of a narrowed shelf", async () => {
  const { context, page, errors } = await open();
  await go(page, "?screen=discover");
  await page.getByRole("button", { name: "Select games" }).click();
  const tools = page.getByRole("region", { name: "Bulk library tools" });
  await tools.getByRole("button", { name: /^Select all \d+$/ }).click();
  assert.match(await tools.locator("strong").textContent(), /^5\d selected on this shelf$/);
  // A filter chip empties the selection; selection mode stays on.
  await page.getByRole("group", { name: "Filter games" }).getByRole("button", { name: "In library" }).click();
  assert.equal(await tools.locator("strong").textContent(), "0 selected on this shelf");
  await page.getByLabel("Select Ship of Harkinian").check();
  assert.equal(await tools.locator("strong").textContent(), "1 selected on this shelf");
  await tools.getByRole("button", { name: "Select all 2" }).click();
  await tools.getByLabel("Bulk action").selectOption("tag");
  const name = tools.getByLabel("Tag name");
  assert.equal(await name.getAttribute("maxlength"), "24");
  const apply = tools.getByRole("button", { name: "Apply to 2 games" });
  assert.equal(await apply.isDisabled(), true);
  await name.fill("Weekend");
  await shootBoth(page, "bulk-tools");
  await apply.click();
  await notice(page).filter({ hasText: "Updated 2 selected games. Notes and files were kept." }).waitFor();
  const games = (await snapshot()).preferences.games;
  assert.deepEqual(games.shipwright.tags, ["COUCH", "Weekend"]);
  assert.deepEqual(games.zelda64.tags, ["Couch", "Weekend"]);
  assert.deepEqual(games["openrct2-pc"].tags, ["Couch Night"]);
  assert.equal(await tools.locator("strong").textContent(), "0 selected on this shelf");
  // Another action starts from its own value.
  await tools.getByLabel("Bulk action").selectOption("backlog");
  assert.equal(await tools.getByLabel("Set to").inputValue(), "completed");
  await tools.getByLabel("Bulk action").selectOption("collection");
  assert.equal(await tools.getByLabel("Set to").inputValue(), (await snapshot()).preferences.collections[0].id);
  await tools.getByRole("button", { name: "Finish selecting" }).click();
  await page.getByRole("button", { name: "Select games" }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

test("home shelves chosen and ordered by keyboard; play next and the week of play", async () => {
  const { context, page, errors } = await open();
  await page.getByRole("button", { name: "Customize home" }).click();
  const dialog = page.getByRole("dialog", { name: "Your home, your shelves" });
  await dialog.waitFor();
  const rowNames = () => dialog.locator(".shelf-choice strong").allTextContents();
  assert.deepEqual((await rowNames()).slice(0, 4), ["Continue playing", "Pinned to home", "Managed install picks", "Play next"]);
  await dialog.getByRole("checkbox", { name: /^Play next/ }).focus();
  await page.keyboard.press("Space");
  assert.equal(await dialog.locator(".dialog-match").textContent(), "4 selected · empty shelves stay tucked away");
  // An arrow moves the row and the focus goes back to the row's checkbox.
  for (let n = 0; n < 3; n += 1) {
    await dialog.getByRole("button", { name: "Move Play next shelf up" }).focus();
    await page.keyboard.press("Enter");
    await waitFor(async () => (await activeLabel(page)).startsWith("Play next"), "the focus back on the checkbox");
  }
  assert.equal(await dialog.getByRole("status").textContent(), "Play next moved to position 1.");
  assert.equal(await dialog.getByRole("button", { name: "Move Play next shelf up" }).isDisabled(), true);
  assert.deepEqual((await rowNames()).slice(0, 4), ["Play next", "Continue playing", "Pinned to home", "Managed install picks"]);
  await shootBoth(page, "home-shelves-dialog");
  await dialog.getByRole("button", { name: "Save home layout" }).focus();
  await page.keyboard.press("Enter");
  await dialog.waitFor({ state: "detached" });
  await waitFor(async () => (await snapshot()).preferences.settings.homeShelves.join() === "play-next,recent,pinned,featured",
    "the stored shelves");

  // Shipwright was never launched, so it comes before the Zelda played yesterday.
  const panel = page.locator(".play-next");
  assert.deepEqual(await panel.locator(".next-cards strong").allTextContents(), ["Ship of Harkinian", "Zelda 64: Recompiled"]);
  assert.deepEqual(await panel.locator(".next-cards small").allTextContents(),
    ["A fresh start · never launched here", "A world to return to"]);
  await shootBoth(page, "home-play-next", () => panel.scrollIntoViewIfNeeded());
  await panel.getByRole("button", { name: "Surprise me" }).click();
  await page.locator("main h1", { hasText: /Ship of Harkinian|Zelda 64: Recompiled/ }).waitFor();

  await go(page, "?screen=history");
  const insight = page.locator(".insight-panel");
  assert.equal(await insight.locator(".insight-total").textContent(), "2.6 hrs");
  const top = insight.getByRole("list", { name: "Most played this week" });
  assert.deepEqual(await top.locator("button").allTextContents(), ["Zelda 64: Recompiled"]);
  assert.deepEqual(await top.locator("small").allTextContents(), ["2.6 hrs"]);
  await shootBoth(page, "history-week");

  // Unticking every shelf by keyboard leaves the empty home.
  await go(page, "?screen=home");
  await page.getByRole("button", { name: "Customize home" }).click();
  for (const name of ["Play next", "Continue playing", "Pinned to home", "Managed install picks"]) {
    await dialog.getByRole("checkbox", { name: new RegExp(`^${name}`) }).focus();
    await page.keyboard.press("Space");
  }
  assert.equal(await dialog.locator(".dialog-match").textContent(), "0 selected · empty shelves stay tucked away");
  await dialog.getByRole("button", { name: "Save home layout" }).focus();
  await page.keyboard.press("Enter");
  await page.locator(".empty h2", { hasText: "Make room for your kind of home." }).waitFor();
  assert.deepEqual((await snapshot()).preferences.settings.homeShelves, []);
  await shootBoth(page, "home-empty");
  assert.deepEqual(errors, []);
  await context.close();
});
