// Automatic achievements end to end: a save folder bound through the folder
// dialog, a TRX save written into it, and the tracker unlocking the level
// without another command; the unlock outlives a restart and rings the bell.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdir, mkdtemp, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { buildDir, openPage, startLauncher, waitFor } from "./harness.mjs";

const GAME = "tomb-raider-i-trx";
const FOLDER = "com.marrowvista.launcher.testers";
const writeSave = path.join(buildDir, "test-programs", "write_save");

let scratch;
before(async () => {
  scratch = await mkdtemp(path.join(os.tmpdir(), "dorvo-progress-e2e-"));
});
after(async () => {
  if (scratch) await rm(scratch, { recursive: true, force: true });
});

const journal = async (appData) =>
  JSON.parse(await readFile(path.join(appData, FOLDER, "automatic-progress-v1.json"), "utf8"));

test("a save written into a bound folder unlocks its level, which a restart keeps", async () => {
  const saves = path.join(scratch, "saves");
  await mkdir(saves);
  const appData = path.join(scratch, "appdata");
  let launcher = await startLauncher({ appData, dialogAnswers: [saves] });
  try {
    assert.equal(await launcher.call("choose_progress_source", { gameId: GAME, reset: false }), null);
    let state = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(state.automaticProgress.sources[GAME], saves);
    assert.equal(
      state.automaticProgress.status[GAME].message,
      "Waiting for this game's save files. Choose its save folder if it uses another location.",
    );

    const digest = execFileSync(writeSave, [path.join(saves, "save1.dat"), "1", "4"], { encoding: "utf8" }).trim();

    // The tracker finds the file on its own.
    state = await waitFor(
      async () => {
        const s = await launcher.call("snapshot", { includeReleases: false });
        return s.automaticProgress.unlocked[GAME]?.["auto-level-4"] ? s : null;
      },
      "the tracker's unlock",
      { intervalMs: 200 },
    );
    const unlock = state.automaticProgress.unlocked[GAME]["auto-level-4"];
    assert.equal(unlock.adapterId, "trx-bson");
    assert.equal(unlock.adapterVersion, 1);
    assert.equal(unlock.saveSha256, digest);
    assert.equal(state.automaticProgress.status[GAME].message, "Tracking 1 readable save file.");
    assert.equal(state.automaticProgress.status[GAME].goalProgress["auto-level-8"], 4);
    assert.equal((await journal(appData)).unlocked[GAME]["auto-level-4"].saveSha256, digest);

    const notices = (await launcher.call("snapshot", { includeReleases: false })).notifications.items;
    assert.deepEqual(
      notices.filter((n) => n.title.startsWith("Achievement unlocked: ")).map((n) => [n.gameId, n.readAt]),
      [[GAME, 0]],
    );

    const { page, close } = await openPage(launcher);
    try {
      const bell = page.locator(".notification-bell");
      await waitFor(async () => (await bell.getAttribute("aria-label")) === "Notifications, 1 unread", "the bell's count");
    } finally {
      await close();
    }

    await launcher.stop();
    launcher = await startLauncher({ appData, dialogAnswers: [] });
    state = await launcher.call("snapshot", { includeReleases: false });
    assert.equal(state.automaticProgress.unlocked[GAME]["auto-level-4"].saveSha256, digest);
    assert.equal(state.automaticProgress.sources[GAME], saves);
  } finally {
    await launcher.stop();
  }
});
