// What the served page renders with the benchmarks' full data folder (500 games with managed
// installs, a hundred cached releases with updates, full preferences) on My library: a favourite
// click renders the card it changes and the few parts that show the command, not the shelf of
// cards nor the list of updates. Renders are counted by the developer tools' hook the page's
// React calls after every commit, installed before the page's script runs.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { launchBrowser } from "./harness.mjs";
import { libraryCards, openMyLibrary, startFullLibrary } from "./page/full-library.mjs";
import { installRenderProbe } from "../../ui/src/shell/renderHook.js";

// A few dozen: the changed card, the command's banners and bars, never a shelf of cards.
const MOST_PER_COMMIT = 50;

let library;
let browser;
let page;

// The commits since the last call, each as the first elements its rendered components drew.
const takeCommits = () =>
  page.evaluate(() => {
    const probe = window.__renderProbe;
    let at = 0;
    const commits = probe.commits.map(({ rendered }) => probe.renders.slice(at, (at += rendered)).map((r) => r.drawn));
    probe.commits = [];
    probe.renders = [];
    return commits;
  });

// "svg × 100, button.button.secondary × 100": what a commit rendered, most first.
function summary(commit) {
  const counts = new Map();
  for (const drawn of commit) counts.set(drawn || "(nothing)", (counts.get(drawn || "(nothing)") ?? 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1]).map(([what, n]) => `${what} × ${n}`).join(", ");
}

before(async () => {
  library = await startFullLibrary();
  browser = await launchBrowser();
  ({ page } = await openMyLibrary(browser, library, { initScript: `(${installRenderProbe})(window)` }));
});

after(async () => {
  await browser?.close();
  await library?.stop();
});

test("one favourite click on a library of 500 games renders its card and a few dozen components per commit", async () => {
  const star = libraryCards(page).locator("[aria-label='Favourite Game 1']");
  const card = await star.locator("xpath=ancestor::article").elementHandle();
  await takeCommits();

  await star.click();
  await page.waitForFunction((shown) => shown.querySelector("[aria-label='Unfavourite Game 1'][aria-pressed='true']"), card);
  // The command is over once its busy mark has left every control it held.
  await page.waitForFunction(() => !document.querySelector(".quick-play:disabled"));

  const commits = await takeCommits();
  console.log(`favourite click: ${commits.length} commits rendering ${commits.map((c) => c.length).join(", ")} components`);
  for (const commit of commits) console.log(`  ${commit.length}: ${summary(commit)}`);
  const cards = commits.flat().filter((drawn) => drawn.split(".").includes("game-card"));
  assert.deepEqual(cards, ["article.game-card"], "the cards rendered: the clicked one, once");
  for (const commit of commits) assert.ok(commit.length <= MOST_PER_COMMIT, `a commit rendered ${summary(commit)}`);
});
