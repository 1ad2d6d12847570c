// The served page at rest in Chromium with My library's grid open, on the full
// data folder (500 games) side by side with one like it whose library holds 50
// (bench/full_data_folder.hpp): the main thread's busy time (the renderer's
// task time on its own thread clock, so a loaded machine's waits do not count)
// per resting poll, over six of the page's `snapshot` polls a round (three
// quick), the median of at least seven pairs (five quick). Nothing changes in
// either data folder, so every poll's reply is the one before: what it costs
// must not grow with the library. Each side has a browser of its own, so
// neither page's work lands on the other's thread, and the two rounds of a
// pair run at the same moment (each counts its own renderer's thread clock,
// and a round is mostly waiting for the next poll); the pages run without
// motion, whose frames would cost both the same.
import { launchBrowser } from "../tests/e2e/harness.mjs";
import { FULL_LIBRARY_GAMES, openMyLibrary, startFullLibrary } from "../tests/e2e/page/full-library.mjs";
import { QUICK, compare, comparisons } from "./comparison.mjs";

const SMALL_LIBRARY_GAMES = 50;
const POLLS_PER_ROUND = QUICK ? 3 : 6;

// A resting page on a library of `games`; `round()` resolves with its main-thread milliseconds
// per poll over one round.
async function restingPage(games) {
  const library = await startFullLibrary(games);
  const browser = await launchBrowser();
  try {
    const { page } = await openMyLibrary(browser, library);
    let replies = 0;
    page.on("requestfinished", (request) => {
      if (new URL(request.url()).pathname === "/ipc/snapshot") replies += 1;
    });
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
    const busyMs = async () =>
      (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value * 1000;
    // Until `count` more replies are in and the page has had a frame and a task to act on them.
    const polls = async (count) => {
      const until = replies + count;
      while (replies < until) await page.waitForEvent("requestfinished");
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
    };
    const round = async () => {
      await polls(1);
      const before = await busyMs();
      await polls(POLLS_PER_ROUND);
      return ((await busyMs()) - before) / POLLS_PER_ROUND;
    };
    return {
      round,
      close: async () => {
        await browser.close();
        await library.stop();
      },
    };
  } catch (failure) {
    await browser.close();
    await library.stop();
    throw failure;
  }
}

const full = await restingPage(FULL_LIBRARY_GAMES);
let small;
try {
  small = await restingPage(SMALL_LIBRARY_GAMES);
  console.log(`data: full folder, ${FULL_LIBRARY_GAMES} games against ${SMALL_LIBRARY_GAMES}; My library's grid open`);
  await compare(
    `resting poll's main-thread time, My library of ${FULL_LIBRARY_GAMES} vs ${SMALL_LIBRARY_GAMES} games`,
    full.round,
    small.round,
    1.5,
    { minPairs: QUICK ? 5 : 7, minMs: 0, together: true },
  );
} finally {
  await small?.close();
  await full.close();
}
// A figure over its bound is reported, not failed: a loaded machine moves them.
console.log(comparisons.failed ? `${comparisons.failed} comparison(s) over their bound` : "every comparison within its bound");
