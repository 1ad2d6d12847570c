// The scheduler's passes at injected local times, with the worker behind it:
// the download window, offline mode, a tracked game, how a worker's text is
// recorded, and a thread that outlives whatever throws in a pass.
#include "downloads/download_scheduler.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "core/core.hpp"
#include "core/download_status.hpp"
#include "documents/document_store.hpp"
#include "documents/unix_millis.hpp"
#include "downloads/download_queue.hpp"
#include "releases/release_client.hpp"
#include "runtime/shared.hpp"
#include "support/core_waits.hpp"
#include "support/download_fixtures.hpp"
#include "support/failing_allocations.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_server.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"
#include "support/no_route_out.hpp"
#include "support/release_road.hpp"
#include "support/scheduler_thread.hpp"
#include "support/test_ca.hpp"
#include "support/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;
using downloads::Job;

class DownloadScheduler : public ::testing::Test, public test_support::QueueCore {
 protected:
  DownloadScheduler() {
    platform::http::Routing r;
    r.connect_to = server.connect_to({"github.com"});
    r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
    job = *test_support::reviewed_job(false, "queued");
    job.error = "";
    body = test_support::generated_bytes(0, 4 * 65'536);
    test_support::serve_package(job, body);
    server.route("GET", job.asset.url.substr(std::string("https://github.com").size()),
                 [&](const test_support::RecordedRequest& request) {
                   return test_support::Reply::file(request, body);
                 });
    with([&](runtime::Core& core) {
      auto& s = core.preferences.document.edit().settings;
      s.download_schedule = true;
      s.download_start = 1320;
      s.download_end = 360;
      core.downloads.jobs = {job};
    });
  }
  ~DownloadScheduler() override { platform::http::set_routing(test_support::no_route_out()); }

  Job live_job() { return jobs().at(0); }
  void at(int hour, int minute) { clock.set_unix_millis((hour * 60 + minute) * 60'000LL); }
  bool file_written() const { return fs::exists(scratch / "data" / "downloads-v1.json"); }

  downloads::DownloadServices services() {
    return downloads::DownloadServices{
        .clock = clock,
        .zone = utc,
        .sleep =
            [this](std::chrono::nanoseconds d) {
              clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(d));
              if (on_sleep) on_sleep();
            },
        .build_client =
            [] { return releases::build_release_client(releases::ReleaseUse::download); },
        .install = [this](const runtime::SharedStore<runtime::Core>& s, const Job& j,
                          const fs::path&, const std::vector<fs::path>&, std::uint64_t) -> Status {
          installs.push_back(j.id);
          auto core = s->lock();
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
  at(12, 0);
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "scheduled");
  EXPECT_EQ(live_job().error, "Waiting for your local download window. Keep Dorvo open.");
  EXPECT_TRUE(file_written());
  fs::remove(scratch / "data" / "downloads-v1.json");
  EXPECT_TRUE(pass());
  EXPECT_FALSE(file_written()) << "saved only when a job changed";

  at(6, 0);  // the end minute is outside
  EXPECT_TRUE(pass());
  EXPECT_TRUE(installs.empty());

  at(22, 0);
  EXPECT_TRUE(pass());
  EXPECT_EQ(installs, std::vector<std::string>{job.id});
  EXPECT_EQ(live_job().status, "complete");
  EXPECT_EQ(live_job().error, "") << "the waiting text is cleared when the job starts";

  with([&](runtime::Core& core) { core.downloads.jobs = {job}; });
  at(23, 30);
  EXPECT_TRUE(pass());
  EXPECT_EQ(installs.size(), 2u);
}

TEST_F(DownloadScheduler, OfflineOrAPlayedGameTouchNothing) {
  at(12, 0);
  with([](runtime::Core& core) { core.preferences.document.edit().settings.offline = true; });
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "queued");
  EXPECT_FALSE(file_written());

  with([](runtime::Core& core) {
    core.preferences.document.edit().settings.offline = false;
    core.running_games.edit()["some-game"] = launching::TrackedProcess{};
  });
  at(23, 30);
  EXPECT_TRUE(pass());
  EXPECT_EQ(live_job().status, "queued");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadScheduler, AGameStartedDuringTheDownloadPausesIt) {
  at(23, 30);
  with([](runtime::Core& core) {
    core.preferences.document.edit().settings.download_limit_kib = 64;
  });
  on_sleep = [&] {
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
  Job paused = failed;
  paused.id = downloads::make_job_id(job.game_id, 8);
  paused.status = "paused";
  paused.error = "Paused in offline mode.";
  with([&](runtime::Core& core) {
    core.downloads.jobs = {running, failed, paused};
    downloads::pause_downloads_on_exit(core);
  });
  EXPECT_EQ(live_job().speed, 0u);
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
  on_install = [&] { installed.set_value(sleeps); };
  SchedulerThread thread(store, services());
  while (runtime::state_changed().sleepers() == 0) std::this_thread::yield();

  with([&](runtime::Core& core) { core.downloads.jobs = {job}; });
  EXPECT_EQ(installed.get_future().get(), 1)
      << "only the sleep before the idle look: a queued job starts at once";
  EXPECT_EQ(installs, std::vector<std::string>{job.id});
}

TEST_F(DownloadScheduler, AJobWaitingForTheWindowKeepsTheTick) {
  at(21, 59);
  int sleeps = 0;
  on_sleep = [&] { ++sleeps; };
  std::promise<int> installed;
  on_install = [&] { installed.set_value(sleeps); };
  SchedulerThread thread(store, services());
  // 400 ms a pass from 21:59 to the window's opening at 22:00.
  EXPECT_EQ(installed.get_future().get(), 150);
  EXPECT_EQ(live_job().status, "complete");
}

TEST_F(DownloadScheduler, APoisonedCoreEndsTheThread) {
  store->poison();
  EXPECT_FALSE(pass());
}

// Holds the scheduler's thread in the sleep that begins each of its passes,
// and lets one pass through at a time with the allocation the test names
// failing on that thread (0: none), until the thread is back in the sleep.
class PassGate {
 public:
  struct Passed {
    bool failed = false;            // the allocation named failed
    std::uint64_t allocations = 0;  // the pass made so many
  };

  // The thread's sleep.
  void between_passes() {
    const Passed passed{test_support::stop_failing_allocations(),
                        test_support::counted_allocations()};
    std::unique_lock lock(mutex_);
    if (passing_) {
      passing_ = false;
      passed_ = passed;
      changed_.notify_all();
    }
    changed_.wait(lock, [&] { return next_ || open_; });
    if (open_) return;
    const std::uint64_t nth = *next_;
    next_.reset();
    passing_ = true;
    lock.unlock();
    test_support::count_allocations();
    if (nth != 0) test_support::fail_allocation(nth);
  }
  // One pass with the `nth` allocation failing, once it is over.
  Passed pass(std::uint64_t nth) {
    std::unique_lock lock(mutex_);
    next_ = nth;
    changed_.notify_all();
    const bool over = changed_.wait_until(lock, test_support::hang_deadline(),
                                          [&] { return !next_ && !passing_; });
    EXPECT_TRUE(over) << "the pass never ended";
    return passed_;
  }
  // Lets the thread run freely, so it can end.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::uint64_t> next_;  // guarded by mutex_
  bool passing_ = false;               // guarded by mutex_
  Passed passed_;                      // guarded by mutex_
  bool open_ = false;                  // guarded by mutex_
};

class SchedulerRoad : public ::testing::Test, public test_support::ReleaseRoad {
 protected:
  SchedulerRoad() {
    publish_package(
        11, test_support::zip_bytes({test_support::zip_file(EXECUTABLE, test_support::pe_bytes()),
                                     test_support::zip_file("engine.dll", "engine")}));
    EXPECT_EQ(call("check_release", R"({"gameId":"zelda64"})").front(), '{');
  }
  // The job passes let through until it ends, the first with the `nth`
  // allocation failing; the job as it ended, and whether that failure came.
  std::pair<Job, PassGate::Passed> run_out(std::uint64_t nth) {
    next_millisecond();
    const auto passed = gate.pass(nth);
    const auto last = [this] { return jobs().empty() ? Job{} : jobs().back(); };
    for (int pass = 0; pass < 3 && !core::is_finished_download(last().status); ++pass)
      (void)gate.pass(0);
    return {last(), passed};
  }

  // A run names its folders by the millisecond it starts in. The scheduler's
  // own passes come 400 ms apart; those the gate lets through may come
  // within one, so each waits for the clock to move on.
  static void next_millisecond() {
    const auto start = documents::now_unix_millis();
    while (documents::now_unix_millis() == start) std::this_thread::yield();
  }

  PassGate gate;
};

// The way the fault was found: one allocation of the scheduler's thread
// fails at a time, spread over all those a pass makes (its sleep, the
// worker's download, the installation step it hands the files to). The
// thread outlives every one (an exception that escaped it would end the test
// program), the job ends complete or failed with a sentence, and a failed
// one completes once resumed.
TEST_F(SchedulerRoad, EveryJobEndsAndTheNextCompletesWhicheverAllocationFails) {
  auto services = downloads::production_download_services();
  services.sleep = [this](std::chrono::nanoseconds) { gate.between_passes(); };
  SchedulerThread thread(store, services);
  const std::shared_ptr<void> opened(nullptr, [this](void*) { gate.open(); });  // before the join
  const auto install = [&](std::uint64_t nth) {
    EXPECT_EQ(call("clear_downloads", "{}"), "null");
    // The replaced version's files go on a thread of their own first.
    EXPECT_TRUE(test_support::wait_for_removals(store));
    const std::string queued = call("queue_install", R"({"gameId":"zelda64","assetId":11})");
    EXPECT_EQ(queued.front(), '"') << queued;
    return run_out(nth);
  };
  // The first install, then an update of it whose allocations are counted.
  ASSERT_EQ(install(0).first.status, "complete");
  const auto [counted, allocations] = install(0);
  ASSERT_EQ(counted.status, "complete") << counted.error;
  const std::uint64_t total = allocations.allocations;
  ASSERT_GT(total, 0u);
  int failures = 0;
  for (std::uint64_t nth = 1; nth <= total; ++nth) {
    SCOPED_TRACE(nth);
    const auto [job, passed] = install(nth);
    if (!passed.failed || job.status == "complete") {
      EXPECT_EQ(job.status, "complete") << job.error;
      continue;
    }
    ++failures;
    ASSERT_EQ(job.status, "failed");
    EXPECT_TRUE(job.error.ends_with(".")) << job.error;
    ASSERT_EQ(call("control_download", R"({"id":")" + job.id + R"(","action":"resume"})"), "null");
    const auto [resumed, _] = run_out(0);
    EXPECT_EQ(resumed.status, "complete") << resumed.error;
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
