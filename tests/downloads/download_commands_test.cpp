// The download commands through the dispatcher on a test Core, and the
// progress reports through which the worker learns that it must stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/job_progress.hpp"
#include "json/reader.hpp"
#include "support/blocked_save.hpp"
#include "support/command_calls.hpp"
#include "support/download_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using downloads::Job;

// Each test edits the core directly through with(), calls a command by name, then compares two
// views of the queue: jobs() for what memory holds and stored_statuses() for what reached the
// disk. Keeping the two apart is what lets the tests tell a saved change from one that stayed in
// memory.
class DownloadCommands : public ::testing::Test, public test_support::QueueCore {
 protected:
  // The application gets null host parts and the fixture's own store, so commands act on the same
  // core that with() edits. The store has to be registered under STORE_STATE before the first
  // call.
  DownloadCommands()
      : application({.host = nullptr, .opener = nullptr, .dialogs = nullptr, .context = nullptr}) {
    application.states().put(commands::STORE_STATE, store);
    base = *test_support::reviewed_job(false, "queued");
  }

  fs::path data() const { return scratch / "data"; }

  // Returns the reply as text: JSON such as "null" or "2" on success, or "!" followed by the error
  // message on failure.
  std::string call(const std::string& command, std::string_view arguments = "{}") {
    return test_support::call_command(application, command, arguments);
  }

  // The jobs as the file holds them ("<missing>" when none was written).
  std::string stored_statuses() {
    // Reads the file afresh on each call. A file holding an empty list gives "", which differs
    // from "<missing>", so a test can tell an empty save from no save. A load that fails for
    // another reason also reads as "<missing>".
    auto document = documents::load_local_document<downloads::DownloadQueueDocument>(
        data() / "downloads-v1.json", downloads::MAX_DOWNLOADS_FILE_BYTES);
    if (!document) return "<missing>";
    std::string out;
    for (const auto& j : document->jobs) out += (out.empty() ? "" : " ") + j.status;
    return out;
  }
  // Copies the base job, so jobs made here share one game and differ in id through n. The same n
  // gives the same id again, whatever the status.
  Job job(std::string status, std::uint64_t n, std::string error = "") {
    Job j = base;
    j.id = downloads::make_job_id(j.game_id, n);
    j.status = std::move(status);
    j.error = std::move(error);
    return j;
  }
  // Replaces the list in memory only. Nothing is written, so the file keeps its old content until
  // a command saves.
  void set_jobs(std::vector<Job> list) {
    with([&](runtime::Core& core) { core.downloads.jobs = std::move(list); });
  }
  void break_saves() { test_support::block_saves_of(data() / "downloads-v1.json"); }
  void cache_release() {
    with([&](runtime::Core& core) { core.releases.releases.edit()[base.game_id] = base.release; });
  }
  // The entry's key marks the game as running; a default TrackedProcess is enough for the commands
  // tested here.
  void run_game(const std::string& game_id) {
    with([&](runtime::Core& core) {
      core.running_games.edit()[game_id] = launching::TrackedProcess{};
    });
  }

  commands::Application application;
  Job base;
};

// Each step removes the cause of the previous refusal so that the next check can speak: cached
// release, busy game, offline mode, then the asset. Setting two causes at once, as with the paused
// job in offline mode, shows which check comes first.
TEST_F(DownloadCommands, QueueInstallRefusalsComeInOrder) {
  const std::string args =
      R"({"gameId":")" + base.game_id + R"(","assetId":)" + std::to_string(base.asset.id) + "}";
  // No cached release.
  EXPECT_EQ(call("queue_install", args), "!Check the developer's latest release first.");
  cache_release();
  // Offline, but the busy guard speaks first.
  set_jobs({job("paused", 1)});
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = true; });
  EXPECT_EQ(call("queue_install", args), "!Finish or cancel this game's download first.");
  // With the list empty the busy guard has nothing to report, so the offline refusal shows.
  set_jobs({});
  EXPECT_EQ(call("queue_install", args), "!Enable online features first.");
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = false; });
  const std::string unknown_asset = R"({"gameId":")" + base.game_id + R"(","assetId":1})";
  EXPECT_EQ(call("queue_install", unknown_asset),
            "!Choose a supported Windows ZIP package with a SHA-256 digest.");
  // None of the refusals above may have written the queue file.
  EXPECT_EQ(stored_statuses(), "<missing>");

  // A failed job stays and the game is queued again beside it.
  set_jobs({job("failed", 1, "Download interrupted. Retry to resume.")});
  const auto reply = call("queue_install", args);
  ASSERT_FALSE(reply.starts_with("!")) << reply;
  const auto list = jobs();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(reply, "\"" + list[1].id + "\"");
  EXPECT_TRUE(list[1].id.starts_with(base.game_id + "-"));
  EXPECT_EQ(list[1].status, "queued");
  EXPECT_EQ(list[1].total, base.total);
  EXPECT_EQ(list[1].error, "");
  // The id is the game id, a hyphen and the creation time in milliseconds. Skipping the game id's
  // length plus one leaves the digits, which must equal created_at.
  EXPECT_EQ(list[1].created_at, std::stoull(list[1].id.substr(base.game_id.size() + 1)));
  EXPECT_EQ(stored_statuses(), "failed queued");
}

// Complete and cancelled jobs are purged before the limit is tested, while failed ones count
// towards it. With 60 failed jobs the list of 62 shrinks to 60 and the install is refused. With 59
// the list of 61 shrinks to 59 and the new job becomes the 60th.
TEST_F(DownloadCommands, TheQueueHoldsSixtyUnfinishedJobsAfterThePurge) {
  cache_release();
  const std::string args =
      R"({"gameId":")" + base.game_id + R"(","assetId":)" + std::to_string(base.asset.id) + "}";
  for (std::size_t unfinished : {60u, 59u}) {
    std::vector<Job> list;
    for (std::size_t i = 0; i < unfinished; ++i) {
      list.push_back(job("failed", i));
      list.back().game_id = "other-game";  // not this game's: the one-job rule stays out
    }
    list.push_back(job("complete", 100));
    list.push_back(job("cancelled", 101));
    set_jobs(list);
    const auto reply = call("queue_install", args);
    if (unfinished == 60) {
      EXPECT_EQ(reply, "!The queue is full. Clear completed downloads first.");
      EXPECT_EQ(jobs().size(), 60u) << "the purge stays in memory";
    } else {
      EXPECT_FALSE(reply.starts_with("!")) << reply;
      EXPECT_EQ(jobs().size(), 60u);
      EXPECT_EQ(jobs().back().status, "queued");
    }
  }
}

TEST_F(DownloadCommands, ControlDownloadMatrix) {
  struct Case {
    const char* from;
    const char* action;
    const char* to;
  };
  // Rows whose from and to match are requests that change nothing yet still succeed. Pausing
  // leaves finished jobs alone, resuming acts on paused and failed ones, and cancelling acts on
  // every state listed except complete.
  const Case cases[] = {
      {"queued", "pause", "paused"},
      {"downloading", "pause", "paused"},
      {"failed", "pause", "failed"},
      {"cancelled", "pause", "cancelled"},
      {"complete", "pause", "complete"},
      {"paused", "resume", "queued"},
      {"failed", "resume", "queued"},
      {"queued", "resume", "queued"},
      {"downloading", "resume", "downloading"},
      {"complete", "cancel", "complete"},
      {"failed", "cancel", "cancelled"},
      {"paused", "cancel", "cancelled"},
      {"extracting", "cancel", "cancelled"},
      {"scheduled", "cancel", "cancelled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.action);
    Job j = job(c.from, 1, "reason");
    // A speed above zero makes it visible whether the command resets it.
    j.speed = 5000;
    set_jobs({j});
    // Without removing the file, the status saved by the previous row could pass for a save by
    // this one.
    fs::remove(data() / "downloads-v1.json");
    EXPECT_EQ(call("control_download", R"({"id":")" + j.id + R"(","action":")" + c.action + "\"}"),
              "null");
    const Job after = jobs()[0];
    EXPECT_EQ(after.status, c.to);
    EXPECT_EQ(stored_statuses(), c.to) << "saved also when nothing changed";
    // Resuming and cancelling drop the reason of the state the job left.
    const bool resumed = std::string(c.action) == "resume" && std::string(c.from) != c.to;
    // The action is checked as well as the target, because pausing an already cancelled job also
    // ends in "cancelled" but keeps its reason.
    const bool cancelled = std::string(c.to) == "cancelled" && std::string(c.action) == "cancel";
    EXPECT_EQ(after.error, resumed || cancelled ? "" : "reason");
    // Only a pause or cancel that changes the status zeroes the speed. Resuming a paused job
    // leaves the 5000 in place, and so does a request that changes nothing.
    const bool stopped = std::string(c.from) != c.to && std::string(c.action) != "resume";
    EXPECT_EQ(after.speed, stopped ? 0u : 5000u);
  }

  const Job j = job("paused", 1);
  set_jobs({j});
  // Both the id and the action are wrong here, and the reply names the id: the job is looked up
  // before the action is judged.
  EXPECT_EQ(call("control_download", R"({"id":"nope-1","action":"explode"})"),
            "!Download not found.");
  EXPECT_EQ(call("control_download", R"({"id":")" + j.id + R"(","action":"explode"})"),
            "!Unknown download action.");
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = true; });
  // Removing the file first shows that the refused resume writes nothing.
  fs::remove(data() / "downloads-v1.json");
  EXPECT_EQ(call("control_download", R"({"id":")" + j.id + R"(","action":"resume"})"),
            "!Enable online features first.");
  EXPECT_EQ(stored_statuses(), "<missing>");
  EXPECT_EQ(jobs()[0].status, "paused");
}

TEST_F(DownloadCommands, BulkControlReorderAndClear) {
  set_jobs({job("queued", 1, "x"), job("failed", 2, "broken"), job("paused", 3, "y"),
            job("downloading", 4)});
  EXPECT_EQ(call("control_downloads", R"({"action":"stop_all"})"),
            "!Unknown bulk download action.");
  // The count covers the jobs that changed: queued and downloading make 2, while the failed and
  // the already paused job are skipped.
  EXPECT_EQ(call("control_downloads", R"({"action":"pause_all"})"), "2");
  EXPECT_EQ(stored_statuses(), "paused failed paused paused");
  // Pausing in bulk clears the error text, unlike control_download's pause, which keeps it.
  EXPECT_EQ(jobs()[0].error, "");
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = true; });
  EXPECT_EQ(call("control_downloads", R"({"action":"resume_all"})"),
            "!Enable online features first.");
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = false; });
  // All three paused jobs resume, including the one that was paused before pause_all ran. The
  // failed job keeps its status and its error; retrying it takes a single resume through
  // control_download.
  EXPECT_EQ(call("control_downloads", R"({"action":"resume_all"})"), "3");
  EXPECT_EQ(stored_statuses(), "queued failed queued queued");
  EXPECT_EQ(jobs()[1].error, "broken");

  set_jobs({});
  fs::remove(data() / "downloads-v1.json");
  // An empty queue is still saved, so the file exists afterwards and reads as "" instead of
  // "<missing>".
  EXPECT_EQ(call("control_downloads", R"({"action":"pause_all"})"), "0");
  EXPECT_EQ(stored_statuses(), "");

  // Only waiting jobs move; a scheduled one keeps its waiting text.
  const std::vector<Job> list = {
      job("queued", 1), job("downloading", 2),
      job("scheduled", 3, "Waiting for your local download window. Keep Dorvo open.")};
  set_jobs(list);
  EXPECT_EQ(call("prioritize_download", R"({"id":"x-1"})"), "!Download not found.");
  EXPECT_EQ(call("prioritize_download", R"({"id":")" + list[1].id + "\"}"),
            "!Only waiting downloads can be reordered.");
  // The chosen job goes to the front and the others keep their order, so jobs 1, 2, 3 become 3, 1,
  // 2. It passes the downloading job as well as the queued one.
  EXPECT_EQ(call("prioritize_download", R"({"id":")" + list[2].id + "\"}"), "null");
  const auto moved = jobs();
  EXPECT_EQ(moved[0].id, list[2].id);
  EXPECT_EQ(moved[0].error, list[2].error);
  EXPECT_EQ(moved[1].id, list[0].id);
  EXPECT_EQ(moved[2].id, list[1].id);
}

TEST_F(DownloadCommands, ClearRemovesFinishedJobsAndTheirOwnCacheFilesOnly) {
  const fs::path cache = data() / "downloads";
  fs::create_directories(cache);
  const Job done = job("complete", 1);
  const Job cancelled = job("cancelled", 2);
  const Job failed = job("failed", 3);
  // A cache file is named after the job id and the asset id. Clearing also removes the older form,
  // which has the job id alone, so both are created for the finished job.
  const auto item = [&](const Job& j) {
    return cache / (j.id + "-" + std::to_string(j.asset.id) + ".part");
  };
  test_support::write_file(item(done), "done");
  test_support::write_file(cache / (done.id + ".part"), "older name");
  test_support::write_file(item(failed), "partial");
  test_support::write_file(scratch / "elsewhere", "not ours");
  // The cancelled job's cache name is a link to a file outside the cache. Clearing drops the job
  // from the list but must leave both the link and its target.
  fs::create_symlink(scratch / "elsewhere", item(cancelled));
  set_jobs({done, failed, cancelled});
  EXPECT_EQ(call("clear_downloads"), "null");
  EXPECT_EQ(stored_statuses(), "failed");
  EXPECT_FALSE(fs::exists(item(done)));
  EXPECT_FALSE(fs::exists(cache / (done.id + ".part")));
  EXPECT_TRUE(fs::exists(item(failed)));
  // is_symlink looks at the link itself, whereas exists would follow it to the target.
  EXPECT_TRUE(fs::is_symlink(item(cancelled)));
  EXPECT_TRUE(fs::exists(scratch / "elsewhere"));

  // A linked cache folder: nothing in it is ours to delete.
  fs::remove_all(cache);
  fs::create_directories(scratch / "other-cache");
  fs::create_directory_symlink(scratch / "other-cache", cache);
  // This path runs through the link, so the file lands in other-cache. The job is cleared as
  // usual, but the file must still be there afterwards.
  test_support::write_file(item(done), "done");
  set_jobs({done});
  EXPECT_EQ(call("clear_downloads"), "null");
  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(fs::exists(scratch / "other-cache" / item(done).filename()));
}

TEST_F(DownloadCommands, SaveFailuresRestoreOrKeepTheChange) {
  cache_release();
  const Job waiting = job("queued", 1);
  const Job other = job("scheduled", 2);
  const Job done = job("complete", 3);
  const std::vector<Job> list = {waiting, other, done};
  set_jobs(list);
  break_saves();
  // The dispatcher puts "!" before the store's error text, so the expected reply is built the same
  // way.
  const std::string save_failure =
      "!" + test_support::blocked_save_text(data() / "downloads-v1.json");
  // These put the old list back.
  EXPECT_EQ(call("control_downloads", R"({"action":"pause_all"})"), save_failure);
  EXPECT_EQ(jobs(), list);
  EXPECT_EQ(call("prioritize_download", R"({"id":")" + other.id + "\"}"), save_failure);
  EXPECT_EQ(jobs(), list);
  // With only a finished job in the list, queue_install purges it and adds a new one before the
  // save fails. Both steps have to be rolled back, not just the addition.
  set_jobs({done});
  const std::string args =
      R"({"gameId":")" + base.game_id + R"(","assetId":)" + std::to_string(base.asset.id) + "}";
  EXPECT_EQ(call("queue_install", args), save_failure);
  EXPECT_EQ(jobs(), std::vector<Job>{done}) << "the purge is undone too";

  // These keep their change: a pause must reach the worker even on a full disk.
  set_jobs(list);
  EXPECT_EQ(call("control_download", R"({"id":")" + waiting.id + R"(","action":"pause"})"),
            save_failure);
  EXPECT_EQ(jobs()[0].status, "paused");
  // The list is now paused, scheduled and complete. Clearing drops the complete job and keeps that
  // change although the save fails, leaving 2.
  EXPECT_EQ(call("clear_downloads"), save_failure);
  EXPECT_EQ(jobs().size(), 2u);
  // And a report's diversion returns the store's text, its change kept.
  EXPECT_EQ(downloads::update_job_progress(store, waiting.id, 10, 10,
                                           downloads::JobStatus::downloading, 0)
                .error(),
            save_failure.substr(1));
  EXPECT_EQ(jobs()[0].status, "paused");
}

TEST_F(DownloadCommands, QueueUpdatesSkipsAPlayedGame) {
  EXPECT_EQ(call("queue_updates"), R"({"queued":0,"skipped":0})");
  // Two installed games whose cached releases are newer than what is installed.
  std::vector<std::string> games;
  with([&](runtime::Core& core) {
    for (bool dependency : {false, true}) {
      auto release = *test_support::reviewed_release(dependency);
      library::Entry entry;
      entry.game_id = release.game_id;
      entry.managed.emplace();
      // The installed id is one above the cached id and the game still counts as having an update,
      // so a larger cached release id is not required.
      entry.managed->current.release_id = release.release_id + 1;
      core.library.entries.edit()[release.game_id] = entry;
      core.releases.releases.edit()[release.game_id] = release;
      games.push_back(release.game_id);
    }
  });
  // The running game is counted as skipped and gets no job; the other one is queued in the same
  // call.
  run_game(games[0]);
  EXPECT_EQ(call("queue_updates"), R"({"queued":1,"skipped":1})");
  const auto list = jobs();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].game_id, games[1]);
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = true; });
  EXPECT_EQ(call("queue_updates"), "!Enable online features first.");
}

// Reports under each rule. Only `downloading` reports wait for the window.
TEST_F(DownloadCommands, ProgressReportsStopTheWorkerInOrder) {
  test_support::FakeClock clock;
  // A zero offset makes local time equal the fake clock's time, so the result does not depend on
  // the machine's time zone.
  const test_support::FixedOffsetTimeZone utc(std::chrono::minutes(0));
  clock.set_unix_millis(12 * 3'600'000);  // 12:00, outside a 22:00-06:00 window
  struct Case {
    const char* name;
    const char* status;  // the stored job's; null: no such job
    bool game = false, pause_setting = true, offline = false, window = false;
    downloads::JobStatus reported = downloads::JobStatus::downloading;
    const char* result;  // null: stored
    const char* after;
    const char* error;
  };
  using S = downloads::JobStatus;
  // Several rows set more than one reason to stop, so the result shows which wins: a missing job,
  // then cancelled, paused, a running game, offline mode and last the download window. A new rule
  // needs a row that combines it with its neighbours.
  const Case cases[] = {
      {"gone", nullptr, true, true, true, true, S::downloading, "Download removed.", nullptr,
       nullptr},
      {"cancelled", "cancelled", true, true, true, true, S::downloading, "Cancelled.", "cancelled",
       "old"},
      {"user pause", "paused", false, true, false, true, S::downloading, "Paused.", "paused", ""},
      {"game first", "downloading", true, true, true, true, S::downloading, "Paused.", "paused",
       "Paused while a tracked game is running."},
      {"game, setting off", "downloading", true, false, false, false, S::downloading, nullptr,
       "downloading", ""},
      {"offline", "downloading", false, true, true, true, S::verifying, "Paused.", "paused",
       "Paused in offline mode."},
      {"outside", "downloading", false, true, false, true, S::downloading, "Scheduled.",
       "scheduled",
       "Waiting for your local download window. Keep the app open to continue automatically."},
      {"outside, verifying", "downloading", false, true, false, true, S::verifying, nullptr,
       "verifying", ""},
      {"no window", "downloading", false, true, false, false, S::downloading, nullptr,
       "downloading", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    with([&](runtime::Core& core) {
      auto& s = core.preferences.document.edit().settings;
      s.pause_downloads_while_playing = c.pause_setting;
      s.offline = c.offline;
      s.download_schedule = c.window;
      // Start and end are minutes after midnight: 1320 is 22:00 and 360 is 06:00. The window wraps
      // past midnight, and noon, minute 720, is before its start and after its end.
      s.download_start = 1320;
      s.download_end = 360;
      core.running_games.edit().clear();
      // The running game is not the job's own: any tracked game pauses the download when the
      // setting is on.
      if (c.game) core.running_games.edit()["some-other-game"] = launching::TrackedProcess{};
    });
    set_jobs(c.status ? std::vector<Job>{job(c.status, 1, "old")} : std::vector<Job>{});
    // job("x", 1) serves only to rebuild the id. The id depends on the game and the number, so it
    // matches the stored job, or nothing when the list is empty.
    const auto result =
        downloads::update_job_progress(store, job("x", 1).id, 700, 300, c.reported, 40, clock, utc);
    if (c.result) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), c.result);
    } else {
      EXPECT_TRUE(result) << result.error();
    }
    if (!c.after) continue;
    const Job after = jobs()[0];
    EXPECT_EQ(after.status, c.after);
    EXPECT_EQ(after.error, c.error);
    // A null result means the report was accepted. Only then are the reported 700 bytes and speed
    // of 300 taken over; a refused report leaves the byte count as it was.
    const bool stored = c.result == nullptr;
    EXPECT_EQ(after.downloaded, stored ? 700u : base.downloaded);
    EXPECT_EQ(after.speed, stored ? 300u : (std::string(c.after) == "cancelled" ? base.speed : 0u));
    // Accepted reports change memory only, so frequent progress does not cause a write each time.
    // A report that ends in paused or scheduled saves the queue, and one for a cancelled job
    // writes nothing.
    EXPECT_EQ(stored_statuses(),
              stored || std::string(c.after) == "cancelled" ? "<missing>" : c.after);
    fs::remove(data() / "downloads-v1.json");
  }
}

// Once the store is poisoned, commands and direct progress reports alike fail with the same text.
// The id "a-1" is not in the queue, yet the reply is not "Download not found.", so the store's
// state is checked before the lookup.
TEST_F(DownloadCommands, APoisonedCoreIsBusyForEveryCommand) {
  store->poison();
  for (const char* command : {"queue_updates", "clear_downloads"})
    EXPECT_EQ(call(command), "!Library busy.") << command;
  EXPECT_EQ(call("control_download", R"({"id":"a-1","action":"pause"})"), "!Library busy.");
  EXPECT_EQ(downloads::update_job_progress(store, "a-1", 0, 0, downloads::JobStatus::downloading, 0)
                .error(),
            "Library busy.");
}

}  // namespace
