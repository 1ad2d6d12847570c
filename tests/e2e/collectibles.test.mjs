// The collectibles page against the real core and the fake web service: offline it sends
// nothing; online a one-time code connects the account, the daily pack is claimed, a set badge
// waits for its fourth card, an offer that fails once is confirmed again with the same request
// id, an offer asking for a reserved copy cannot be accepted, and the account disconnects. At
// both window sizes. A journal seeded with an unlock shows it beside the goals still open, a
// save folder is bound through the folder dialog and let go again, and a game's own page shows
// its series. Screenshots land in build/screenshots/.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { launchBrowser, waitFor } from "./harness.mjs";
import { ONLINE_PREFERENCES, WINDOW_SIZES, openLauncherPage, screenshot, seededAppData, startLauncher } from "./page/launcher-page.mjs";
import { startWebService } from "./page/web-service.mjs";

const CODE = "c0de".repeat(16);
const TOKEN = "7e57".repeat(16);
const ship = (n) => `shipwright:card-${n}`;
const today = new Date().toISOString().slice(0, 10);
const REFUSED_OFFER = "That collector is not taking offers right now.";

// Three Ocarina of Time cards; the fourth is reserved in an outgoing offer, which is also what
// an incoming offer asks for.
const COLLECTION = {
  connected: true,
  member: { code: "R-0A1B2C3D4E5F", tradingEnabled: true },
  inventory: [1, 2, 3].map((n) => ({ cardId: ship(n), quantity: 1 })).concat([{ cardId: "zelda64:card-1", quantity: 2 }]),
  badges: [],
  trades: [
    { id: "t-in", direction: "incoming", status: "pending", partnerCode: "R-111111111111", giveCardId: "zelda64:card-2",
      wantCardId: ship(4), giveQty: 1, wantQty: 1, expiresAt: "2030-01-02T12:00:00Z", createdAt: "2029-12-26T12:00:00Z" },
    { id: "t-out", direction: "outgoing", status: "pending", partnerCode: "R-222222222222", giveCardId: ship(4),
      wantCardId: "zelda64:card-3", giveQty: 1, wantQty: 1, expiresAt: 1893499200000, createdAt: 1892894400000 },
    { id: "t-old", direction: "outgoing", status: "declined", partnerCode: "R-333333333333", giveCardId: "zelda64:card-1",
      wantCardId: "zelda64:card-4", giveQty: 1, wantQty: 1, expiresAt: null, createdAt: "not a date" },
  ],
  progress: { shipwright: { "auto-master-sword": 1700000000000 } },
  lastDropDay: "2020-01-01",
};
const AFTER_DROP = {
  ...COLLECTION,
  inventory: [{ cardId: ship(1), quantity: 2 }, ...COLLECTION.inventory.slice(1)],
  lastDropDay: today,
  dropped: [ship(1), "mystery:card-9"],
};
const AFTER_OFFER = {
  ...AFTER_DROP,
  trades: [...COLLECTION.trades, { id: "t-new", direction: "outgoing", status: "pending", partnerCode: "R-ABCDEF012345",
    giveCardId: ship(1), wantCardId: "zelda64:card-4", giveQty: 1, wantQty: 2, expiresAt: 1893499200000, createdAt: 1892894400000 }],
};

const SERVICE_ARGS = [
  "--account", CODE, TOKEN,
  "--reply", "GET", "/api/collectibles/snapshot", "200", JSON.stringify(COLLECTION),
  "--reply", "POST", "/api/collectibles/drop", "200", JSON.stringify(AFTER_DROP),
  "--reply", "POST", "/api/collectibles/offer", "409", JSON.stringify({ code: "not_trading", error: REFUSED_OFFER }),
  "--reply", "POST", "/api/collectibles/offer", "200", JSON.stringify(AFTER_OFFER),
];

let browser;
let scratch;
before(async () => {
  browser = await launchBrowser();
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-collect-e2e-"));
});
after(async () => {
  await browser?.close();
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

// A launcher with its own data folder and its own fake service; `use` gets both and the page.
async function withCollectibles({ preferences = ONLINE_PREFERENCES, viewport, query = "screen=collectibles" }, use) {
  const folder = await mkdtemp(path.join(scratch, "run-"));
  const service = await startWebService(path.join(folder, "requests.jsonl"), SERVICE_ARGS);
  const data = await seededAppData({ "preferences-v1.json": preferences });
  const launcher = await startLauncher({ appData: data.appData, env: service.env });
  let opened;
  try {
    opened = await openLauncherPage(browser, launcher, { query, viewport });
    await use({ ...opened, service, launcher });
  } finally {
    await launcher.stop();
    await service.stop();
    await data.remove();
  }
}

const sentTo = async (service, route) => (await service.requests()).filter((r) => `${r.method} ${r.path}` === route);
const tab = (page, name) => page.locator(".collect-tabs button", { hasText: name });
const confirmDialog = (page) => page.locator("dialog.collection-confirm");

test("offline, the page shows the empty collection and sends nothing", async () => {
  await withCollectibles({ preferences: { version: 1, settings: { offline: true, checkUpdatesOnStart: false } } },
    async ({ page, service, close }) => {
      const header = page.locator(".collect-heading").getByRole("button", { name: "Connect account" });
      await waitFor(async () => (await page.locator(".collect-account-tools p").textContent()) ===
        "Cloud collection is offline. Enable online features in Settings.", "the offline line");
      assert.equal(await header.isDisabled(), true);
      assert.equal(await page.getByRole("button", { name: "Connect collection account" }).isDisabled(), true);
      await tab(page, "Trading cards").click();
      // The gate still opens the form; its submit waits for online features.
      await page.locator(".collect-account-gate").getByRole("button", { name: "Connect account" }).click();
      assert.equal(await page.getByRole("button", { name: "Connect securely" }).isDisabled(), true);
      assert.equal(await page.locator(".trading-card.unowned").count(), 4);
      assert.deepEqual(await service.requests(), []);
      await close();
    });
});

for (const viewport of WINDOW_SIZES) {
  test(`an account connects, claims its pack, offers, is refused a reserved swap and disconnects at ${viewport.width}×${viewport.height}`,
    async () => {
      await withCollectibles({ viewport }, async ({ page, service, close }) => {
        const connect = page.locator(".collect-heading").getByRole("button", { name: "Connect account" });
        await waitFor(() => connect.isEnabled(), "the connect button");
        await connect.click();
        const field = page.getByLabel("One-time connection code");
        assert.equal(await field.getAttribute("type"), "password");
        assert.equal(await field.getAttribute("autocomplete"), "off");
        assert.equal(await field.getAttribute("spellcheck"), "false");
        for (const refused of [CODE.toUpperCase(), CODE.slice(1)]) {
          await field.fill(refused);
          await page.getByRole("button", { name: "Connect securely" }).click();
          assert.equal(await field.evaluate((input) => input.validity.valid), false);
        }
        assert.deepEqual(await sentTo(service, "POST /api/collectibles/connect"), []);
        // A code the service does not know: its refusal is the load error, with a way to retry.
        await field.fill("0".repeat(64));
        await page.getByRole("button", { name: "Connect securely" }).click();
        const loadError = page.locator(".collect-load-error");
        await loadError.locator("p", { hasText: "That code has expired." }).waitFor();
        assert.equal(await loadError.getByRole("button", { name: "Try again" }).count(), 1);
        await field.fill(`  ${CODE} `);
        await page.getByRole("button", { name: "Connect securely" }).click();
        await page.getByText("Account connected · this app session").waitFor();
        const sent = await sentTo(service, "POST /api/collectibles/connect");
        assert.deepEqual(sent.map((r) => r.body), [JSON.stringify({ code: "0".repeat(64) }), JSON.stringify({ code: CODE })]);
        assert.equal(await loadError.count(), 0);
        assert.equal(await page.locator(".collect-connect").count(), 0);
        assert.equal(await tab(page, "Trade offers").locator(".collect-count").textContent(), "1");
        await screenshot(page, "collectibles-achievements");

        // The tabs by keyboard.
        await tab(page, "Achievements").focus();
        await page.keyboard.press("Tab");
        await page.keyboard.press("Enter");
        assert.equal(await tab(page, "Trading cards").getAttribute("aria-pressed"), "true");

        // Cards: three of four, so no badge yet; the pack is claimed once per UTC day.
        assert.equal(await page.locator(".collect-series-head p").first().textContent(), "3 of 4 unique cards · 3 available copies");
        assert.equal(await page.getByRole("button", { name: "Craft set badge" }).isDisabled(), true);
        await page.getByRole("button", { name: "Claim free daily pack" }).click();
        await page.getByText("Your three-card pack is open. New copies are in your collection.").waitFor();
        assert.equal(await page.getByRole("button", { name: "Claim free daily pack" }).isDisabled(), true);
        assert.equal(await page.locator(".collect-pack p").textContent(), "Today’s pack is claimed. Your next pack unlocks at 00:00 UTC.");
        assert.equal(await page.locator(".collect-latest").textContent(), "Latest pack: Kokiri Forest · mystery:card-9");
        assert.deepEqual((await sentTo(service, "POST /api/collectibles/drop")).map((r) => JSON.parse(r.body)), [{ gameId: "shipwright" }]);
        await page.locator(".collect-pack").evaluate((pack) => pack.scrollIntoView({ block: "start" }));
        await screenshot(page, "collectibles-cards");

        // Trades: the incoming offer asks for the reserved fourth card.
        await tab(page, "Trade offers").click();
        const incoming = page.locator(".collect-offer", { hasText: "INCOMING FROM R-111111111111" });
        assert.equal(await incoming.getByRole("button", { name: "Review acceptance" }).isDisabled(), true);
        assert.equal(await incoming.locator(".collect-notice").textContent(), "You do not have enough available copies.");

        // Escape closes a confirmation and gives the focus back.
        const cancelOffer = page.locator(".collect-offer", { hasText: "SENT TO R-222222222222" }).getByRole("button", { name: "Cancel offer" });
        await cancelOffer.click();
        assert.equal(await page.evaluate(() => document.activeElement?.textContent), "Keep browsing");
        await page.keyboard.press("Escape");
        await confirmDialog(page).waitFor({ state: "detached" });
        assert.equal(await cancelOffer.evaluate((button) => button === document.activeElement), true);

        await page.getByText("Make a new offer").click();
        const recipient = page.getByLabel("Recipient collector code");
        await recipient.fill("  r-abcdef012345 ");
        assert.equal(await recipient.inputValue(), "R-ABCDEF012345");
        const form = page.locator(".collect-offer-form");
        await form.getByLabel("Available card").selectOption(ship(1));
        assert.equal(await form.getByLabel("Requested card").locator(`option[value="${ship(1)}"]`).count(), 0);
        await form.getByLabel("Requested card").selectOption("zelda64:card-4");
        await form.getByLabel("Copies").nth(1).fill("2");
        await page.getByRole("button", { name: "Review offer" }).click();
        const dialog = confirmDialog(page);
        assert.equal(await dialog.locator("h2").textContent(), "Send this trade offer?");
        assert.equal(await dialog.locator("p").first().textContent(),
          "You reserve 1 × Kokiri Forest. You request 2 × Great Bay from R-ABCDEF012345. The recipient can accept or decline; you can cancel while pending.");
        await dialog.getByRole("button", { name: "Confirm" }).click();
        await dialog.locator('[role="alert"]', { hasText: REFUSED_OFFER }).waitFor();
        assert.equal(await page.locator(".collectibles > .collect-error").textContent(), REFUSED_OFFER);
        // While the retry is on its way, Escape leaves the confirmation open.
        let release;
        const held = new Promise((resolve) => {
          release = resolve;
        });
        await page.route("**/ipc/collectible_request", async (route) => {
          await held;
          await route.continue();
        });
        await dialog.getByRole("button", { name: "Confirm" }).click();
        await dialog.getByRole("button", { name: "Working…" }).waitFor();
        await page.keyboard.press("Escape");
        assert.equal(await dialog.evaluate((node) => node.open), true);
        release();
        await page.getByText("Offer sent. Your offered copies are reserved.").waitFor();
        await page.unroute("**/ipc/collectible_request");
        assert.equal(await dialog.count(), 0);
        const offers = (await sentTo(service, "POST /api/collectibles/offer")).map((r) => JSON.parse(r.body));
        assert.equal(offers.length, 2);
        assert.deepEqual(offers[0], offers[1]);
        assert.match(offers[0].requestId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
        assert.deepEqual({ ...offers[0], requestId: "" }, {
          giveCardId: ship(1), giveQty: 1, recipientCode: "R-ABCDEF012345", requestId: "", wantCardId: "zelda64:card-4", wantQty: 2,
        });
        assert.equal(await recipient.inputValue(), "");
        await page.getByLabel("Show offers").selectOption("history");
        assert.equal(await page.locator(".collect-offer h3").allTextContents().then((t) => t.join()), "Declined");
        assert.equal(await page.locator(".collect-offer .collect-offer-time").textContent(), "Created ");
        await page.getByLabel("Show offers").selectOption("pending");
        await page.locator(".collect-trade-identity").evaluate((row) => row.scrollIntoView({ block: "start" }));
        await screenshot(page, "collectibles-trades");

        await page.getByRole("button", { name: "Disconnect account" }).click();
        await page.getByText("Automatic progress checks work offline. Connect to sync detected unlocks.").waitFor();
        await waitFor(async () => (await sentTo(service, "POST /api/collectibles/disconnect")).length === 1, "the revocation");
        await close(["collectible_request"]);
      });
    });
}

const DETECTED_AT = 1765880000000;
const JOURNAL = {
  version: 1,
  sources: {},
  unlocked: { shipwright: { "auto-master-sword": { detectedAt: DETECTED_AT, adapterId: "soh-json", adapterVersion: 1, saveSha256: "ab".repeat(32) } } },
};

for (const viewport of WINDOW_SIZES) {
  test(`the achievements tab shows the journal and binds a save folder at ${viewport.width}×${viewport.height}`, async () => {
    const saves = await mkdtemp(path.join(scratch, "saves-"));
    const data = await seededAppData({ "preferences-v1.json": ONLINE_PREFERENCES, "automatic-progress-v1.json": JOURNAL });
    const launcher = await startLauncher({ appData: data.appData, dialogAnswers: [path.join(saves, "missing"), saves] });
    try {
      const { page, goto, close } = await openLauncherPage(browser, launcher, { query: "screen=collectibles", viewport });
      const head = page.locator(".collect-series-head p");
      await waitFor(async () => (await head.textContent()) === "1 of 6 automatically unlocked", "the journal's unlock");
      assert.equal(await page.getByRole("progressbar", { name: "1 of 6 achievements unlocked" }).count(), 1);
      const sword = page.locator(".achievement", { hasText: "Master Sword" });
      assert.equal(await sword.getAttribute("class"), "achievement achieved");
      const date = await page.evaluate((ms) => new Date(ms).toLocaleDateString(), DETECTED_AT);
      assert.equal(await sword.locator(".achievement-detected").textContent(), `Detected ${date}`);
      assert.equal(await sword.locator(".automatic-status").textContent(), "Unlocked");
      assert.equal(await page.locator(".achievement.achieved").count(), 1);

      const medallions = page.locator(".achievement").nth(4);
      assert.equal(await medallions.locator("h3").textContent(), "One final challenge");
      await page.getByLabel("Reveal final challenge spoilers").check();
      assert.equal(await medallions.locator("h3").textContent(), "Six medallions");
      assert.equal(await page.getByRole("progressbar", { name: "Six medallions: 0 of 6" }).count(), 1);

      // Coverage: the games of the community catalogue, automatic readers first.
      await page.getByRole("link", { name: "View game coverage" }).click();
      const coverage = page.locator("details#tracking-coverage");
      assert.equal(await coverage.evaluate((block) => block.open), true);
      assert.equal(await coverage.locator("summary").textContent(), "Automatic tracking coverage · 24 games supported");
      const [checks, readers] = await coverage.locator(":scope > p").allTextContents();
      assert.match(checks, / Windows save readers cover 24 of 70 catalogue games\. /);
      assert.match(readers, /^9 readers have been checked with downloaded public saves\./);
      assert.equal(await coverage.locator("li").count(), 70);
      assert.equal(await coverage.locator("li .automatic-status.supported").count(), 24);
      assert.equal(await coverage.locator("li").nth(24).locator(".automatic-status").textContent(), "Reader pending");
      await coverage.locator("summary").click();

      // Neither in the library nor bound: nothing to check yet.
      assert.equal(await page.getByRole("button", { name: "Check progress now" }).isDisabled(), true);
      await page.getByRole("button", { name: "Choose save folder" }).click();
      await page.locator('.message-region > .feedback[role="alert"] span', { hasText: "Choose a readable local save folder." }).waitFor();
      await page.getByRole("button", { name: "Choose save folder" }).click();
      const folder = page.locator(".progress-source-path");
      await folder.waitFor();
      assert.equal(await folder.textContent(), `Save folder: ${saves}`);
      assert.equal(await folder.getAttribute("title"), saves);
      await waitFor(() => page.getByRole("button", { name: "Check progress now" }).isEnabled(), "a check to be possible");
      await screenshot(page, "collectibles-bound");
      await page.getByRole("button", { name: "Use default locations" }).click();
      await folder.waitFor({ state: "detached" });
      assert.equal((await launcher.call("snapshot", { includeReleases: false })).automaticProgress.sources.shipwright, undefined);

      // The series without a reader.
      const series = page.getByLabel("Game series");
      assert.equal(await series.locator('option[value="devilutionx"]').textContent(), "Diablo · reader pending");
      await series.selectOption("devilutionx");
      assert.equal(await head.textContent(), "Automatic progress reader pending");
      assert.equal(await page.locator(".progress-source-card h3").textContent(), "This reader is still to come.");
      assert.equal(await page.locator(".progress-source-card button").count(), 0);

      // A game's own page: its series, no selector, no account tools.
      await goto("game=shipwright");
      await page.getByRole("tab", { name: "Achievements & cards" }).click();
      await page.locator(".collectibles-in-game h2", { hasText: "Make this playthrough yours." }).waitFor();
      assert.equal(await page.getByLabel("Game series").count(), 0);
      assert.equal(await page.locator(".collect-account-tools").count(), 0);
      assert.equal(await page.locator(".collectibles-in-game .collect-series-head h2").textContent(), "Ocarina of Time");
      await page.locator(".collectibles-in-game").evaluate((section) => section.scrollIntoView({ block: "start" }));
      await screenshot(page, "collectibles-game");
      await goto("game=faxanadu-recompiled");
      await page.getByRole("tab", { name: "Overview" }).waitFor();
      assert.deepEqual(await page.getByRole("tab").allTextContents(), ["Overview", "My notes", "Manage files"]);
      await close(["choose_progress_source"]);
    } finally {
      await launcher.stop();
      await data.remove();
    }
  });
}
