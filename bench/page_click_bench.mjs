// A favourite click on the served page in Chromium with My library's grid open,
// on the full data folder (500 games, a state of megabytes with its cached
// releases) side by side with one like it whose library holds 53
// (bench/full_data_folder.hpp): the time from the click to the frame that
// shows the star in its new state, the median of at least seven interleaved
// pairs of clicks (five quick), each click on the same card of each page and
// each undoing the one before. Beside it, the whole state replies the page
// fetched and parsed per click, from the click until the read after the
// command and two polls after it are in: one, the read with releases that
// follows the command. Each side has a browser of its own, so neither page's
// work lands on the other's thread; the pages run without motion.
import { launchBrowser } from "../tests/e2e/harness.mjs";
import { FULL_LIBRARY_GAMES, openMyLibrary, startFullLibrary } from "../tests/e2e/page/full-library.mjs";
import { QUICK, compare, comparisons, median } from "./comparison.mjs";

const SMALL_LIBRARY_GAMES = 53;
const POLLS_AFTER = 2;

// A page on a library of `games`; `round()` clicks the star and resolves with the milliseconds
// until the frame that shows it, once the page is quiet again; `wholeReplies` holds each
// click's count of whole state replies.
async function clickingPage(games) {
  const library = await startFullLibrary(games);
  const browser = await launchBrowser();
  try {
    const { page } = await openMyLibrary(browser, library);
    const replies = [];
    page.on("response", async (response) => {
      if (new URL(response.url()).pathname !== "/ipc/snapshot") return;
      const body = await response.text().catch(() => "");
      const releases = JSON.parse(response.request().postData() || "{}").includeReleases === true;
      replies.push({ releases, whole: body.startsWith('{"ok":') });
    });
    // Until the read after the command and `POLLS_AFTER` polls after it are in, from `from` on.
    const settled = async (from) => {
      const since = () => replies.slice(from);
      while (!since().some((reply) => reply.releases)) await page.waitForEvent("requestfinished");
      const read = since().findIndex((reply) => reply.releases);
      while (since().length < read + 1 + POLLS_AFTER) await page.waitForEvent("requestfinished");
      await page.waitForFunction(() => !document.querySelector(".quick-play:disabled"));
    };
    const wholeReplies = [];
    const round = async () => {
      const from = replies.length;
      const ms = await page.evaluate(() => new Promise((resolve) => {
        const star = document.querySelector(".shelf-screen > .game-grid > .game-card .favourite");
        const was = star.getAttribute("aria-pressed");
        const observer = new MutationObserver(() => {
          if (star.getAttribute("aria-pressed") === was) return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - start));
        });
        observer.observe(star, { attributes: true, attributeFilter: ["aria-pressed"] });
        const start = performance.now();
        star.click();
      }));
      await settled(from);
      wholeReplies.push(replies.slice(from).filter((reply) => reply.whole).length);
      return ms;
    };
    return {
      round,
      wholeReplies,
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

const full = await clickingPage(FULL_LIBRARY_GAMES);
let small;
try {
  small = await clickingPage(SMALL_LIBRARY_GAMES);
  console.log(`data: full folder, ${FULL_LIBRARY_GAMES} games against ${SMALL_LIBRARY_GAMES}; My library's grid open`);
  await compare(
    `favourite click to star shown, My library of ${FULL_LIBRARY_GAMES} vs ${SMALL_LIBRARY_GAMES} games`,
    full.round,
    small.round,
    1.5,
    { minPairs: QUICK ? 5 : 7, minMs: 0 },
  );
  const counts = (side) => `median ${median(side.wholeReplies)} (${Math.min(...side.wholeReplies)}-${Math.max(...side.wholeReplies)})`;
  console.log(`  whole state replies parsed per click: ours ${counts(full)}, peer ${counts(small)}`);
} finally {
  await small?.close();
  await full.close();
}
// A figure over its bound is reported, not failed: a loaded machine moves them.
console.log(comparisons.failed ? `${comparisons.failed} comparison(s) over their bound` : "every comparison within its bound");
