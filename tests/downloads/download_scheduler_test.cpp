// The scheduler's passes at injected local times, with the worker behind it:
// the download window, offline mode, a tracked game, and how a worker's text
// is recorded.
#include "downloads/download_scheduler.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "core/core.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_queue.hpp"
#include "releases/release_client.hpp"
#include "runtime/shared.hpp"
#include "support/download_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_server.hpp"
#include "support/launch_fixtures.hpp"
#include "support/no_route_out.hpp"
#include "support/scheduler_thread.hpp"
#include "support/test_ca.hpp"

namespace {

namespace fs = std::filesystem;
using downloads::Job;

// Gives every test a core with one queued job, a fake server in the place of github.com and a
// clock that moves only when a test sets it or the code under test sleeps. Most tests call pass()
// and then look at the job, the queue file and the recorded installs; the thread tests run the
// same services in a scheduler thread.
class DownloadScheduler : public ::testing::Test, public test_support::QueueCore {
 protected:
  DownloadScheduler() {
    platform::http::Routing r;
    r.connect_to = server.connect_to({"github.com"});
    r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
    job = *test_support::reviewed_job(false, "queued");
    // Starts without a text, so a text found later was written by a pass, and an empty one means
    // nothing was recorded or it was cleared.
    job.error = "";
    // Four pieces of 64 KiB. At a limit of 64 KiB/s this is about four seconds of transfer, enough
    // for a test to step in during a sleep.
    body = test_support::generated_bytes(0, 4 * 65'536);
    test_support::serve_package(job, body);
    // Routes are keyed by path, so the scheme and host are cut off the URL. The handler reads the
    // fixture's body when a request arrives.
    server.route("GET", job.asset.url.substr(std::string("https://github.com").size()),
                 [&](const test_support::RecordedRequest& request) {
                   return test_support::Reply::file(request, body);
                 });
    with([&](runtime::Core& core) {
      auto& s = core.preferences.document.edit().settings;
      s.download_schedule = true;
      // Minutes after midnight: 1320 is 22 * 60, or 22:00, and 360 is 06:00. The start is larger
      // than the end, so the window runs across midnight.
      s.download_start = 1320;
      s.download_end = 360;
      core.downloads.jobs = {job};
    });
  }
  // The routing outlives the fixture, so it is replaced here; otherwise the next test would still
  // be sent to a server that is gone.
  ~DownloadScheduler() override { platform::http::set_routing(test_support::no_route_out()); }

  Job live_job() { return jobs().at(0); }
  // Counts from the start of the epoch day, which is local time too because the zone has offset 0.
  // For 22:00 this is 1320 * 60,000 = 79,200,000 ms.
  void at(int hour, int minute) { clock.set_unix_millis((hour * 60 + minute) * 60'000LL); }
  bool file_written() const { return fs::exists(scratch / "data" / "downloads-v1.json"); }

  downloads::DownloadServices services() {
    return downloads::DownloadServices{
        .clock = clock,
        .zone = utc,
        .sleep =
            [this](std::chrono::nanoseconds d) {
              // Sleeping takes no real time. The clock moves first, so the hook already sees the
              // time at which the sleep ends.
              clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(d));
              if (on_sleep) on_sleep();
            },
        .build_client =
            [] { return releases::build_release_client(releases::ReleaseUse::download); },
        .install = [this](const runtime::SharedStore<runtime::Core>& s, const Job& j,
                          const fs::path&, const std::vector<fs::path>&, std::uint64_t) -> Status {
          installs.push_back(j.id);
          // The lock is held until this function returns, also while on_install runs. The hooks
          // set in this file therefore use only the test's own variables and leave the core alone.
          auto core = s->lock();
          // The job passed in is const, so the entry in the queue is looked up by id and changed
          // there.
          auto* live = downloads::edit_job_by_id((*core)->downloads.jobs, j.id);
          live->status = "complete";
          auto saved = downloads::save_download_queue((*core)->downloads);
          if (on_install) on_install();
          return saved;
        },
    };
  }

  bool pass() { return downloads::run_scheduler_pass(store, services()); }

  test_support::FakeServer server;
  test_support::FakeClock clock;
  test_support::FixedOffsetTimeZone utc{std::chrono::minutes(0)};
  std::function<void()> on_sleep;
  std::function<void()> on_install;
  std::vector<std::string> installs;
  Job job;
  std::string body;
};

TEST_F(DownloadScheduler, TheWindowDecidesWhenAJobStarts) {
  // Noon is minute 720, outside 22:00 to 06:00.
  at(12, 0);
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "scheduled");
  EXPECT_EQ(live_job().error, "Waiting for your local download window. Keep Dorvo open.");
  EXPECT_TRUE(file_written());
  // With the file gone, a second save would show up as a new file. The job is already scheduled,
  // so this pass has nothing to change.
  fs::remove(scratch / "data" / "downloads-v1.json");
  EXPECT_TRUE(pass());
  EXPECT_FALSE(file_written()) << "saved only when a job changed";

  at(6, 0);  // the end minute is outside
  EXPECT_TRUE(pass());
  EXPECT_TRUE(installs.empty());

  // Minute 1320 is the start itself and counts as inside, unlike the end minute.
  at(22, 0);
  EXPECT_TRUE(pass());
  EXPECT_EQ(installs, std::vector<std::string>{job.id});
  EXPECT_EQ(live_job().status, "complete");
  EXPECT_EQ(live_job().error, "") << "the waiting text is cleared when the job starts";

  // Puts the queued job back in place of the completed one. The install list is not cleared, so
  // the next start makes it two.
  with([&](runtime::Core& core) { core.downloads.jobs = {job}; });
  at(23, 30);
  EXPECT_TRUE(pass());
  EXPECT_EQ(installs.size(), 2u);
}

TEST_F(DownloadScheduler, OfflineOrAPlayedGameTouchNothing) {
  at(12, 0);
  // At noon an online pass would turn the job to scheduled. That it stays queued shows that
  // offline mode is looked at before the window.
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = true; });
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "queued");
  EXPECT_FALSE(file_written());

  with([](runtime::Core& core) {
    core.preferences.document.edit().settings.offline = false;
    core.running_games.edit()["some-game"] = launching::TrackedProcess{};
  });
  // The window is open and the app is online, so the tracked game is the one thing left to hold
  // the job back.
  at(23, 30);
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "queued");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadScheduler, AGameStartedDuringTheDownloadPausesIt) {
  at(23, 30);
  with([](runtime::Core& core) {
    // The limit makes the worker sleep between pieces, and those sleeps are where this test starts
    // the game.
    core.preferences.document.edit().settings.download_limit_kib = 64;
  });
  on_sleep = [&] {
    // This takes the core from inside the worker's sleep, so the worker must not hold the core
    // while it waits. Later calls set the same key again and change nothing more.
    with([](runtime::Core& core) {
      core.running_games.edit()["some-game"] = launching::TrackedProcess{};
    });
  };
  EXPECT_TRUE(pass());
  const Job after = live_job();
  EXPECT_EQ(after.status, "paused");
  EXPECT_EQ(after.error, "Paused while a tracked game is running.");
  EXPECT_EQ(after.speed, 0u);
  EXPECT_TRUE(installs.empty());
}

TEST_F(DownloadScheduler, AWorkerFailureIsRecordedUnlessTheUserPausedFirst) {
  at(23, 30);
  // Removes the route from the constructor, which would serve the whole package.
  server.clear_routes();
  server.route("GET", job.asset.url.substr(std::string("https://github.com").size()),
               test_support::Reply::json("gone", 404));
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "failed");
  EXPECT_EQ(live_job().error, "Download server returned HTTP 404.");
  EXPECT_EQ(live_job().speed, 0u);

  // The user pauses while the worker's failing request is under way.
  with([&](runtime::Core& core) { core.downloads.jobs = {job}; });
  server.clear_routes();
  server.route("GET", job.asset.url.substr(std::string("https://github.com").size()),
               [&](const test_support::RecordedRequest&) {
                 // The status changes before the 404 goes out, so the worker meets its failure
                 // with the job already paused. The pause must win, and the failure text must not
                 // appear on the job.
                 with([](runtime::Core& core) { core.downloads.jobs.edit()[0].status = "paused"; });
                 return test_support::Reply::json("gone", 404);
               });
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "paused");
  EXPECT_EQ(live_job().error, "");
}

TEST_F(DownloadScheduler, ClosingTheWindowPausesWhatIsUnderWay) {
  Job failed = job;
  failed.id = downloads::make_job_id(job.game_id, 7);
  failed.status = "failed";
  failed.error = "broken";
  Job running = job;
  running.status = "downloading";
  running.speed = 4000;
  running.error = "";
  // Copied from the failed job but given a status and text of its own, to show that an existing
  // pause keeps its reason.
  Job paused = failed;
  paused.id = downloads::make_job_id(job.game_id, 8);
  paused.status = "paused";
  paused.error = "Paused in offline mode.";
  with([&](runtime::Core& core) {
    core.downloads.jobs = {running, failed, paused};
    downloads::pause_downloads_on_exit(core);
  });
  EXPECT_EQ(live_job().speed, 0u);
  // Loads the file directly instead of restoring it, because a restore also turns unfinished jobs
  // to paused with the same text and would hide a missing change at exit.
  auto stored = documents::load_local_document<downloads::DownloadQueueDocument>(
      scratch / "data" / "downloads-v1.json", downloads::MAX_DOWNLOADS_FILE_BYTES);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->jobs[0].status, "paused");
  EXPECT_EQ(stored->jobs[0].error, "Paused when the app closed. Resume when ready.");
  EXPECT_EQ(stored->jobs[1].status, "failed");
  EXPECT_EQ(stored->jobs[1].error, "broken");
  EXPECT_EQ(stored->jobs[2].status, "paused");
  EXPECT_EQ(stored->jobs[2].error, "Paused in offline mode.");
}

using test_support::SchedulerThread;

TEST_F(DownloadScheduler, WithNothingWaitingTheThreadSleepsUntilAJobIsQueued) {
  at(23, 30);
  with([](runtime::Core& core) { core.downloads.jobs = std::vector<Job>{}; });
  int sleeps = 0;
  on_sleep = [&] { ++sleeps; };
  std::promise<int> installed;  // the sleeps before the install
  // A promise can be set once, which is enough since a single job is installed. The count is
  // passed by value, so the test never reads the counter while the thread may be changing it.
  on_install = [&] { installed.set_value(sleeps); };
  // Declared after the counter and the promise its hooks use, so it is destroyed before them.
  SchedulerThread thread(store, services());
  while (runtime::state_changed().sleepers() == 0) std::this_thread::yield();

  // Queued only after the thread is seen asleep. Any earlier and the first look could find the
  // job, and the wake-up would not be tested.
  with([&](runtime::Core& core) { core.downloads.jobs = {job}; });
  EXPECT_EQ(installed.get_future().get(), 1)
      << "only the sleep before the idle look: a queued job starts at once";
  // Can be read without a lock: the id was added before the promise was set, and get() has waited
  // for that.
  EXPECT_EQ(installs, std::vector<std::string>{job.id});
}

TEST_F(DownloadScheduler, AJobWaitingForTheWindowKeepsTheTick) {
  // One minute before the start, so 60,000 ms / 400 ms gives the 150 sleeps expected below.
  at(21, 59);
  int sleeps = 0;
  on_sleep = [&] { ++sleeps; };
  std::promise<int> installed;
  on_install = [&] { installed.set_value(sleeps); };
  SchedulerThread thread(store, services());
  // 400 ms a pass from 21:59 to the window's opening at 22:00.
  EXPECT_EQ(installed.get_future().get(), 150);
  // The install sets the status before it fulfils the promise, so the job is complete by now.
  EXPECT_EQ(live_job().status, "complete");
}

TEST_F(DownloadScheduler, APoisonedCoreEndsTheThread) {
  store->poison();
  // A pass that cannot use the core returns false, where the ordinary passes above, even those
  // that start nothing, return true.
  EXPECT_FALSE(pass());
}

}  // namespace
