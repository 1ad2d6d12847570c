// The wishlist and the discovery queue against the real core over the loopback host: ranking by
// arrows, typed priority and drag, the sorts that switch ordering off, a removal undone with its
// date, a move whose save fails; a queue walked with its decisions to the end, tuned until nothing
// is left, and an ignored project brought back. Screenshots land in build/screenshots/.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { launchBrowser, openLauncherPage, repoRoot, settledScreenshot, startLauncher, waitFor } from "./harness.mjs";

const shots = path.join(repoRoot, "build", "screenshots");
const SIZES = [{ width: 1280, height: 840 }, { width: 900, height: 640 }];
const WISHED = ["zelda64", "shipwright", "openrct2-pc", "wario-world-recomp", "ghostship"];
let root;
let browser;
let launcher;
let titles;

const snapshot = () => launcher.call("snapshot", { includeReleases: false });
const banner = (page) => page.locator('.message-region > .feedback[role="alert"] span');
const order = async () => {
  const { preferences } = await snapshot();
  return preferences.wishlistOrder;
};

before(async () => {
  root = await mkdtemp(path.join(os.tmpdir(), "dorvo-wishlist-e2e-"));
  await mkdir(shots, { recursive: true });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  if (root) await rm(root, { recursive: true, force: true });
});

// Each flow runs at each window size against a launcher of its own with the same wishlist.
function flow(name, body) {
  for (const size of SIZES) {
    test(`${name} at ${size.width}×${size.height}`, async () => {
      launcher = await startLauncher({ appData: await mkdtemp(path.join(root, "appdata-")) });
      try {
        for (const gameId of WISHED) await launcher.call("set_game_preferences", { gameId, value: { wishlist: true } });
        await body(size);
      } finally {
        await launcher.stop();
      }
    });
  }
}

async function open(query, viewport = SIZES[0]) {
  const opened = await openLauncherPage(browser, launcher, viewport);
  await go(opened.page, query);
  return opened;
}

// The page has read the core's state once the wishlist counter in the sidebar agrees with it.
async function go(page, query) {
  await page.goto(`${launcher.origin}/${query}`);
  await page.locator("main h1").first().waitFor();
  const { preferences } = await snapshot();
  const count = Object.values(preferences.games).filter((record) => record.wishlist).length;
  const badge = page.locator(".main-nav button", { hasText: "Wishlist" }).locator("b");
  await waitFor(async () => (await badge.textContent()) === (count ? String(count) : ""), "the first state read");
}

const shoot = (page, name) => {
  const { width, height } = page.viewportSize();
  return settledScreenshot(page, path.join(shots, `journey-${name}-${width}x${height}.png`));
};

const rowTitles = (page) => page.locator(".wishlist-row .wishlist-title").allTextContents();

flow("the wishlist ranks by arrows, typed priority and drag, and undoes a removal with its date", async (size) => {
  const { context, page, errors } = await open("?screen=wishlist", size);
  const shown = await rowTitles(page);
  titles = Object.fromEntries(WISHED.map((id, index) => [id, shown[index]]));
  assert.deepEqual(await order(), WISHED);
  assert.equal(await page.locator(".journey-count").textContent(), "5 saved");
  assert.equal(await page.locator(".journey-visible").textContent(), "5 of 5 projects");
  // The core stamps the time a game joins the wishlist.
  const stamped = (await snapshot()).preferences.games.zelda64.wishlistAddedAt;
  assert.equal(await page.locator(".wishlist-meta").first().locator("span").nth(1).textContent(),
    `Added ${new Date(stamped).toLocaleDateString("en-GB", { day: "numeric", month: "numeric", year: "numeric" })}`);
  await shoot(page, "wishlist");

  const status = page.locator('main [role="status"].sr-only');
  await page.getByRole("button", { name: `Move ${titles.zelda64} down` }).click();
  await waitFor(async () => (await order()).join() === "shipwright,zelda64,openrct2-pc,wario-world-recomp,ghostship", "the arrow");
  await waitFor(async () => (await rowTitles(page))[1] === titles.zelda64, "the rows to follow");
  assert.equal(await status.textContent(), `${titles.zelda64} moved to priority 2.`);

  // A typed rank with Enter moves the game; the focus stays in its field.
  const field = page.getByRole("spinbutton", { name: `Priority for ${titles.ghostship}` });
  await field.fill("1");
  await field.press("Enter");
  await waitFor(async () => (await order())[0] === "ghostship", "the typed rank");
  await waitFor(async () => (await field.inputValue()) === "1", "the field at its new rank");
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), `Priority for ${titles.ghostship}`);
  // Out-of-range or fractional ranks do nothing.
  const before = (await order()).join();
  for (const typed of ["0", "1.5", "6"]) {
    await page.getByRole("spinbutton", { name: `Priority for ${titles.shipwright}` }).fill(typed);
    await page.getByRole("button", { name: `Set priority for ${titles.shipwright}` }).click();
  }
  assert.equal((await order()).join(), before);

  // A drop on a row moves the dragged game to that row's rank.
  await page.getByRole("img", { name: `Drag ${titles.ghostship} to reorder` })
    .dragTo(page.locator(".wishlist-row", { hasText: titles.zelda64 }));
  await waitFor(async () => (await order()).join() === "shipwright,zelda64,ghostship,openrct2-pc,wario-world-recomp", "the drop");
  await waitFor(async () => (await rowTitles(page))[2] === titles.ghostship, "the dropped row");

  // Sorted by name, nothing can be reordered; ranks still show.
  await page.getByLabel("Sort wishlist").selectOption("title");
  const first = page.locator(".wishlist-row").first();
  for (const control of await first.locator("input, .wishlist-set, .wishlist-arrows button").all()) {
    assert.equal(await control.isDisabled(), true);
  }
  assert.equal(await first.locator(".wishlist-grip").getAttribute("draggable"), "false");
  await page.getByLabel("Sort wishlist").selectOption("rank");

  // Rank 3 removed and undone: back at rank 3 with its earlier date.
  const third = (await order())[2];
  const addedAt = (await snapshot()).preferences.games[third].wishlistAddedAt;
  await page.getByRole("button", { name: `Remove ${titles[third]} from wishlist` }).click();
  const undo = page.getByRole("region", { name: "Wishlist removal" });
  await undo.waitFor();
  assert.equal(await undo.locator("span").textContent(), `Removed ${titles[third]}`);
  assert.equal(await status.textContent(), `${titles[third]} removed from your wishlist.`);
  await shoot(page, "wishlist-undo");
  await undo.getByRole("button", { name: "Undo removal" }).click();
  await undo.waitFor({ state: "detached" });
  assert.equal(await status.textContent(), `${titles[third]} restored to your wishlist.`);
  const restored = await snapshot();
  assert.equal(restored.preferences.wishlistOrder[2], third);
  assert.equal(restored.preferences.games[third].wishlistAddedAt, addedAt);

  // A move whose save fails keeps the rows as they were, with the store's sentence.
  const rows = await rowTitles(page);
  const planted = path.join(launcher.appData, "com.marrowvista.launcher.testers", "preferences-v1.json.tmp");
  await mkdir(path.join(planted, "held"), { recursive: true });
  await page.getByRole("button", { name: `Move ${rows[0]} down` }).click();
  await banner(page).filter({ hasText: "Could not save local data." }).waitFor();
  assert.deepEqual(await rowTitles(page), rows);
  await rm(planted, { recursive: true });

  // The status filter keeps global ranks; a search with no match shows the empty state.
  await page.getByLabel("Project status").selectOption("development");
  assert.equal(await page.locator(".journey-visible").textContent(),
    `${await page.locator(".wishlist-row").count()} of 5 projects`);
  await page.getByLabel("Search games").fill("no such project");
  await page.locator(".empty h2", { hasText: "Nothing on your wishlist matches." }).waitFor();
  assert.deepEqual(errors, []);
  await context.close();
});

flow("the discovery queue walks to its end, stops when nothing matches, and the ignored screen brings projects back", async (size) => {
  const { context, page, errors } = await open("?screen=discover", size);
  const entry = page.locator(".discovery-entry");
  assert.equal(await entry.locator("p").textContent(), "Explore 12 projects, picked from your local interests.");
  await shoot(page, "discover-entry");
  await entry.getByRole("button", { name: "Open discovery queue" }).click();
  await page.locator(".queue-welcome h2", { hasText: "Let curiosity take the lead." }).waitFor();
  await shoot(page, "queue-welcome");
  await page.getByRole("button", { name: "Start discovery queue" }).click();

  const stage = page.getByRole("region", { name: "Current discovery project" });
  const heading = stage.locator("h2");
  const focusedTitle = async () => page.evaluate(() => document.activeElement?.tagName === "H2" && document.activeElement.textContent);
  const current = async () => {
    const { queue, cursor } = (await snapshot()).preferences.discovery;
    return queue[cursor];
  };
  await heading.waitFor();
  assert.equal(await stage.locator(".queue-progress span").first().textContent(), "Project 1 of 12");
  assert.equal(await focusedTitle(), await heading.textContent());
  await shoot(page, "queue-stage");

  // While a step is on its way to the core, nothing on the stage starts another command or leaves it.
  let release;
  const held = new Promise((resolve) => {
    release = resolve;
  });
  await page.route("**/ipc/discovery_action", async (route) => {
    await held;
    await route.continue();
  });
  const title = await heading.textContent();
  await stage.getByRole("button", { name: "Next project" }).click();
  for (const name of [`View ${title}`, "View project & requirements", "Wishlist & next", "Next project"]) {
    await waitFor(() => stage.getByRole("button", { name, exact: true }).isDisabled(), `${name} disabled during a step`);
  }
  release();
  await stage.locator(".queue-progress span", { hasText: "Project 2 of 12" }).waitFor();
  await page.unroute("**/ipc/discovery_action");
  await stage.getByRole("button", { name: "Previous project" }).click();
  await stage.locator(".queue-progress span", { hasText: "Project 1 of 12" }).waitFor();

  const decisions = [["Wishlist & next", "wishlisted.", "wishlist"], ["Follow & next", "following.", "followed"],
    ["Ignore & next", "ignored in discovery.", "ignored"]];
  const decided = {};
  for (const [label, said, flag] of decisions) {
    const id = await current();
    const title = await heading.textContent();
    await stage.getByRole("button", { name: label }).click();
    await page.locator('main [role="status"].sr-only', { hasText: `${title}: ${said}` }).waitFor();
    await waitFor(async () => (await focusedTitle()) && (await focusedTitle()) !== title, "the focus on the next title");
    assert.equal((await snapshot()).preferences.games[id][flag], true);
    decided[flag] = { id, title };
  }
  for (let n = 4; n < 12; n += 1) {
    await stage.getByRole("button", { name: "Next project" }).click();
    await stage.locator(".queue-progress span", { hasText: `Project ${n + 1} of 12` }).waitFor();
  }
  await stage.getByRole("button", { name: "Finish queue" }).click();
  const welcome = page.locator(".queue-welcome");
  await welcome.locator("h2", { hasText: "Queue complete. Good finds?" }).waitFor();
  assert.equal(await welcome.locator(".queue-complete-summary").textContent(),
    "12 projects explored · 1 on your wishlist · 1 followed");
  await shoot(page, "queue-complete");
  await welcome.getByRole("button", { name: "Review last project" }).click();
  await stage.locator(".queue-progress span", { hasText: "Project 12 of 12" }).waitFor();
  await stage.getByRole("button", { name: "Finish queue" }).click();

  // Every genre left out: the dialog counts nothing, saves anyway, and the core refuses the start.
  await page.getByRole("button", { name: "Queue preferences" }).click();
  const dialog = page.getByRole("dialog", { name: "Make discovery yours" });
  const genres = dialog.locator(".excluded-genres input");
  for (const box of await genres.all()) await box.check();
  const genreCount = await genres.count();
  assert.equal(await dialog.locator(".dialog-match").textContent(), "0 unseen matching projects");
  await shoot(page, "discovery-preferences");
  await dialog.getByRole("button", { name: "Save preferences" }).click();
  await dialog.waitFor({ state: "detached" });
  const { excludedGenres } = (await snapshot()).preferences.discovery;
  assert.equal(excludedGenres.length, genreCount);
  await welcome.getByRole("button", { name: "Start another queue" }).click();
  await banner(page).filter({ hasText: "No unseen projects match your preferences. Adjust them or reset viewed history." })
    .waitFor();

  // The ignored project comes back from its own screen.
  await page.getByRole("button", { name: "Manage ignored projects" }).click();
  await page.locator(".ignored-heading strong", { hasText: "1 ignored project" }).waitFor();
  await shoot(page, "ignored");
  await page.getByRole("button", { name: `Stop ignoring ${decided.ignored.title}` }).click();
  await page.locator('main [role="status"].sr-only', { hasText: `${decided.ignored.title} can appear in discovery again.` })
    .waitFor();
  assert.equal((await snapshot()).preferences.games[decided.ignored.id].ignored, false);
  await page.locator(".empty h2", { hasText: "Nothing is off your radar." }).waitFor();
  await shoot(page, "ignored-empty");

  // Resetting the viewed history lets every project be suggested again.
  await go(page, "?screen=queue");
  await page.getByRole("button", { name: "Reset viewed history (12)" }).click();
  const reset = page.getByRole("dialog", { name: "Reset viewed discovery history?" });
  await reset.getByRole("button", { name: "Reset viewed history" }).click();
  await page.getByRole("button", { name: /^Reset viewed history/ }).waitFor({ state: "detached" });
  const { visited, queue } = (await snapshot()).preferences.discovery;
  assert.deepEqual([visited, queue], [[], []]);
  assert.deepEqual(errors, []);
  await context.close();
});
