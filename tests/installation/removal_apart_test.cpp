// The copy a repair replaces goes apart from the repair's job: the
// launcher's one scheduler thread runs the job against a fake GitHub on
// loopback, and the replaced copy's removal is held at its flush until the
// test lets it go. Meanwhile the repaired game plays and verifies, another
// game's job starts and completes, and only what would touch the copy
// being removed waits for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "downloads/download_scheduler.hpp"
#include "file_calls.hpp"
#include "held_removal.hpp"
#include "launching/game_launch.hpp"
#include "library/library_entries.hpp"
#include "support/core_waits.hpp"
#include "support/download_fixtures.hpp"
#include "support/launch_fixtures.hpp"
#include "support/release_road.hpp"
#include "support/scheduler_thread.hpp"
#include "support/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::pe_bytes;
using test_support::zip_file;

constexpr int FILES = 1500;
constexpr const char* REMOVAL_RUNNING =
    "!Wait for the files of this game's replaced version to be removed.";

class RemovalApart : public ::testing::Test, public test_support::ReleaseRoad {
 protected:
  // A job of another game, its package served beside zelda64's.
  downloads::Job other_game_job() {
    const std::string path = "/HarbourMasters/Shipwright/releases/download/v5/SoH-Win64.zip";
    auto package = std::make_shared<std::string>(test_support::zip_bytes(
        {zip_file("soh.exe", pe_bytes(64, 500)), zip_file("engine.dll", "soh engine")}));
    server.route("GET", path, [package](const test_support::RecordedRequest& request) {
      return test_support::Reply::file(request, *package);
    });
    downloads::Job job;
    job.id = "shipwright-5";
    job.game_id = "shipwright";
    job.title = "Ship of Harkinian";
    job.status = "queued";
    job.created_at = 1'800'000'000'000;
    job.release.game_id = "shipwright";
    job.release.release_id = 5;
    job.release.tag = "v5";
    job.release.url = "https://github.com/HarbourMasters/Shipwright/releases/tag/v5";
    job.asset.id = 5;
    job.asset.name = "SoH-Win64.zip";
    job.asset.url = "https://github.com" + path;
    job.asset.managed = true;
    job.asset.integrity_source = "github";
    job.release.assets = {job.asset};
    test_support::serve_package(job, *package);
    return job;
  }

  library::ManagedInstallation managed() {
    auto core = store->lock();
    return *library::find_library_entry((*core)->library, "zelda64")->managed;
  }
};

TEST_F(RemovalApart, TheRepairedGamePlaysAndVerifiesAndTheNextJobRunsWhileTheOldCopyGoes) {
  std::vector<test_support::ZipEntrySpec> files{zip_file(EXECUTABLE, pe_bytes(64, 300))};
  for (int i = 0; i < FILES; ++i) {
    files.push_back(zip_file("assets/" + std::to_string(i / 100) + "/" + std::to_string(i) + ".bin",
                             "asset " + std::to_string(i)));
  }
  publish_package(11, test_support::zip_bytes(files));
  ASSERT_EQ(install_job(11).status, "complete");
  const fs::path replaced = current_version().root;
  const downloads::Job other = other_game_job();

  test_support::FileCalls calls(scratch / "data");
  test_support::HeldRemoval held(calls, scratch / "data" / "games");
  test_support::SchedulerThread scheduler(store, downloads::production_download_services());
  ASSERT_FALSE(call("repair_game", R"({"gameId":"zelda64"})").starts_with("!"));
  ASSERT_TRUE(held.wait_reached());
  EXPECT_EQ(jobs().back().status, "complete");
  ASSERT_EQ(managed().unkept.size(), 1u);
  EXPECT_EQ(managed().unkept[0].root, replaced);
  EXPECT_TRUE(managed().unkept[0].removing);

  // The new copy launches and verifies at once.
  test_support::FakeSpawner spawner;
  with([&](runtime::Core& core) {
    const launching::LaunchServices wine{
        &spawner, nullptr, [](std::string_view name) {
          return name == "wine" ? std::optional<fs::path>("/usr/bin/wine") : std::nullopt;
        }};
    const auto launched = launching::start_tracked_game(core, "zelda64", wine);
    EXPECT_TRUE(launched) << launched.error();
    core.running_games.edit().clear();
  });
  const std::string all = std::to_string(FILES + 1);
  EXPECT_EQ(call("verify_game", R"({"gameId":"zelda64"})"),
            R"({"checked":)" + all + R"(,"healthy":)" + all + R"(,"missing":[],"changed":[]})");
  // What would touch the copy being removed waits for it.
  EXPECT_EQ(call("uninstall_game", R"({"gameId":"zelda64"})"), REMOVAL_RUNNING);
  EXPECT_EQ(call("repair_game", R"({"gameId":"zelda64"})"), REMOVAL_RUNNING);

  // Another game's job starts and completes meanwhile.
  with([&](runtime::Core& core) { core.downloads.jobs.edit().push_back(other); });
  ASSERT_TRUE(test_support::wait_for_core(store, [&](const runtime::Core& core) {
    const auto& jobs = core.downloads.jobs;
    const auto job = std::ranges::find(jobs, other.id, &downloads::Job::id);
    return job->status == "complete" || job->status == "failed";
  }));
  EXPECT_EQ(jobs().back().status, "complete") << jobs().back().error;
  EXPECT_TRUE(held.holding()) << "the removal ran before the test let it go";

  held.release();
  ASSERT_TRUE(test_support::wait_for_removals(store));
  EXPECT_TRUE(managed().unkept.empty());
  EXPECT_FALSE(fs::exists(replaced));
  EXPECT_FALSE(call("uninstall_game", R"({"gameId":"zelda64"})").starts_with("!"));
}

}  // namespace
