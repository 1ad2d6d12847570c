// A catalogue game from its GitHub release to a running game, an update, a
// repair and back off the disk: the page's commands and the scheduler's
// passes with the real worker and installation step, against a fake GitHub
// on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "downloads/download_queue.hpp"
#include "downloads/download_scheduler.hpp"
#include "downloads/job_progress.hpp"
#include "installation/installation.hpp"
#include "launching/game_launch.hpp"
#include "library/library_entries.hpp"
#include "notifications/notice_refresh.hpp"
#include "notifications/notifications_loading.hpp"
#include "support/core_waits.hpp"
#include "support/download_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"
#include "support/release_road.hpp"
#include "support/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::pe_bytes;
using test_support::write_file;
using test_support::zip_file;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class InstallRoad : public ::testing::Test, public test_support::ReleaseRoad {
 protected:
  // GitHub's latest release becomes `id` (tag "v<id>"), whose one Windows
  // package (asset `id`) holds the files.
  void publish(std::uint64_t id, const std::vector<test_support::ZipEntrySpec>& files) {
    publish_package(id, test_support::zip_bytes(files));
  }

  // The release check, the queueing and the scheduler's pass that runs the
  // job through download, extraction and activation.
  void install(std::uint64_t asset_id) {
    const auto done = install_job(asset_id);
    ASSERT_EQ(done.status, "complete") << done.error;
    ASSERT_EQ(done.error, "");
  }

  library::ManagedInstallation managed() {
    auto core = store->lock();
    const auto* entry = library::find_library_entry((*core)->library, "zelda64");
    return entry && entry->managed ? *entry->managed : library::ManagedInstallation{};
  }
};

TEST_F(InstallRoad, FromAReleaseToAGameAndOffTheDiskAgain) {
  publish(11, {zip_file(EXECUTABLE, pe_bytes(64, 300)), zip_file("engine.dll", "engine 1"),
               zip_file("settings.ini", "volume=5")});
  install(11);

  const auto first = managed();
  EXPECT_TRUE(first.current.root.filename().string().starts_with("release-11-"));
  EXPECT_EQ(first.current.executable, first.current.root / EXECUTABLE);
  EXPECT_EQ(first.current.files.size(), 3u);
  EXPECT_TRUE(fs::is_empty(scratch / "data" / "downloads")) << "the cache files are gone";
  with([](runtime::Core& core) {
    ASSERT_TRUE(notifications::refresh_notifications(core, 1'800'000'001'000));
    const auto& notices = core.notifications.history->items;
    const auto installed =
        std::ranges::find(notices, "downloads", &notifications::Notice::category);
    ASSERT_NE(installed, notices.end());
    EXPECT_EQ(installed->game_id, "zelda64");
    EXPECT_EQ(installed->title, catalogue::find_catalogue_project("zelda64")->title + " installed");
    EXPECT_EQ(installed->message,
              "v11 was installed and verified. Original game data may still need preparation.");
  });

  // The launch layer starts the new executable through wine.
  test_support::FakeSpawner spawner;
  with([&](runtime::Core& core) {
    const launching::LaunchServices wine{
        &spawner, nullptr, [](std::string_view name) {
          return name == "wine" ? std::optional<fs::path>("/usr/bin/wine") : std::nullopt;
        }};
    ASSERT_TRUE(launching::start_tracked_game(core, "zelda64", wine));
    core.running_games.edit().clear();
  });
  ASSERT_EQ(spawner.requests.size(), 1u);
  EXPECT_EQ(spawner.requests[0].program, "/usr/bin/wine");
  EXPECT_EQ(spawner.requests[0].arguments,
            std::vector<std::string>{fs::canonical(first.current.executable).string()});

  // The game saved and the user edited its settings; the update carries both.
  write_file(first.current.root / "saves" / "slot1.sav", "progress");
  write_file(first.current.root / "settings.ini", "volume=9");
  publish(12, {zip_file(EXECUTABLE, pe_bytes(64, 400)), zip_file("engine.dll", "engine 2"),
               zip_file("settings.ini", "volume=5")});
  install(12);
  const auto second = managed();
  EXPECT_TRUE(second.current.root.filename().string().starts_with("release-12-"));
  ASSERT_EQ(second.previous.size(), 1u);
  EXPECT_EQ(second.previous[0].root, first.current.root);
  EXPECT_EQ(read(second.current.root / "saves" / "slot1.sav"), "progress");
  EXPECT_EQ(read(second.current.root / "settings.ini"), "volume=9");
  EXPECT_EQ(read(second.current.root / "engine.dll"), "engine 2");

  // The carried-over settings keep the package's digest in the manifest.
  EXPECT_EQ(call("verify_game", R"({"gameId":"zelda64"})"),
            R"({"checked":3,"healthy":2,"missing":[],"changed":["settings.ini"]})");

  // A repair downloads the recorded package again into a third folder; the
  // prepared data stay, as the package is the very same, and the copy it
  // replaced goes, as the repaired one holds all it held.
  with([](runtime::Core& core) {
    library::Entries entries = core.library.entries;
    entries.at("zelda64").managed->current.data_prepared = true;
    ASSERT_TRUE(library::save_library_document(core.library, std::move(entries)));
  });
  const std::string repair = call("repair_game", R"({"gameId":"zelda64"})");
  ASSERT_FALSE(repair.starts_with("!")) << repair;
  ASSERT_TRUE(downloads::run_scheduler_pass(store, downloads::production_download_services()));
  ASSERT_EQ(jobs().back().status, "complete") << jobs().back().error;
  ASSERT_TRUE(test_support::wait_for_removals(store));
  const auto repaired = managed();
  EXPECT_NE(repaired.current.root, second.current.root);
  EXPECT_EQ(repaired.current.asset_id, 12u);
  EXPECT_TRUE(repaired.current.data_prepared);
  ASSERT_EQ(repaired.previous.size(), 1u);
  EXPECT_EQ(repaired.previous[0].root, first.current.root);
  EXPECT_FALSE(fs::exists(second.current.root));
  EXPECT_EQ(read(repaired.current.root / "saves" / "slot1.sav"), "progress");

  EXPECT_EQ(call("uninstall_game", R"({"gameId":"zelda64"})"),
            R"("Removed 4 unchanged engine files. Preserved saves, unknown files and 2 changed )"
            R"(engine files in the game folders.")");
  EXPECT_FALSE(fs::exists(first.current.root / "engine.dll"));
  EXPECT_EQ(read(first.current.root / "saves" / "slot1.sav"), "progress");
  EXPECT_EQ(read(repaired.current.root / "saves" / "slot1.sav"), "progress");
  EXPECT_EQ(managed(), library::ManagedInstallation{});
}

// A repair of a damaged copy, then a rollback: the rollback goes to the
// version before, never to the damaged copy the repair replaced, which is
// gone from the disk and from the kept versions.
TEST_F(InstallRoad, ARollbackAfterARepairNeverRestoresTheDamagedCopy) {
  publish(11, {zip_file(EXECUTABLE, pe_bytes(64, 300)), zip_file("engine.dll", "engine 1")});
  install(11);
  const auto older = managed().current;
  publish(12, {zip_file(EXECUTABLE, pe_bytes(64, 400)), zip_file("engine.dll", "engine 2"),
               zip_file("data.pak", "data 2")});
  install(12);
  const auto damaged = managed().current;
  fs::remove(damaged.root / "data.pak");
  EXPECT_EQ(call("verify_game", R"({"gameId":"zelda64"})"),
            R"({"checked":3,"healthy":2,"missing":["data.pak"],"changed":[]})");

  ASSERT_FALSE(call("repair_game", R"({"gameId":"zelda64"})").starts_with("!"));
  ASSERT_TRUE(downloads::run_scheduler_pass(store, downloads::production_download_services()));
  ASSERT_EQ(jobs().back().status, "complete") << jobs().back().error;
  ASSERT_TRUE(test_support::wait_for_removals(store));
  const auto repaired = managed();
  EXPECT_NE(repaired.current.root, damaged.root);
  ASSERT_EQ(repaired.previous.size(), 1u);
  EXPECT_EQ(repaired.previous[0].root, older.root);
  EXPECT_FALSE(fs::exists(damaged.root));

  EXPECT_EQ(call("rollback_game", R"({"gameId":"zelda64"})"), "null");
  EXPECT_EQ(managed().current.root, older.root);
  EXPECT_EQ(call("verify_game", R"({"gameId":"zelda64"})"),
            R"({"checked":2,"healthy":2,"missing":[],"changed":[]})");
  EXPECT_EQ(call("rollback_game", R"({"gameId":"zelda64"})"), "null");
  EXPECT_EQ(managed().current.root, repaired.current.root);
  EXPECT_EQ(call("verify_game", R"({"gameId":"zelda64"})"),
            R"({"checked":3,"healthy":3,"missing":[],"changed":[]})");
}

// With downloads going on while a game plays, a game started during
// staging fails the activation; once it is closed, a resume installs from
// the kept cache files without downloading again.
TEST_F(InstallRoad, AGameStartedWhileStagingFailsTheJobUntilItIsResumed) {
  with([](runtime::Core& core) {
    core.preferences.document.edit().settings.pause_downloads_while_playing = false;
  });
  publish(11, {zip_file(EXECUTABLE, pe_bytes(64, 300)), zip_file("engine.dll", "engine 1")});
  ASSERT_FALSE(call("check_release", R"({"gameId":"zelda64"})").starts_with("!"));
  const std::string quoted = call("queue_install", R"({"gameId":"zelda64","assetId":11})");
  ASSERT_FALSE(quoted.starts_with("!")) << quoted;
  const std::string job_id = quoted.substr(1, quoted.size() - 2);

  auto services = downloads::production_download_services();
  services.install = [this](const runtime::SharedStore<runtime::Core>& s, const downloads::Job& job,
                            const fs::path& data_folder, const std::vector<fs::path>& files,
                            std::uint64_t total) {
    installation::InstallationServices installing;
    installing.update_job_progress = [&](std::string_view id, std::uint64_t downloaded,
                                         std::uint64_t speed, downloads::JobStatus status,
                                         std::uint64_t progress) {
      with([](runtime::Core& core) {
        core.running_games.edit()["zelda64"] = launching::TrackedProcess{};
      });
      return downloads::update_job_progress(s, id, downloaded, speed, status, progress);
    };
    installing.save_download_queue = &downloads::save_download_queue;
    return installation::install_downloaded_job(s, job, data_folder, files, total, installing);
  };
  ASSERT_TRUE(downloads::run_scheduler_pass(store, services));
  EXPECT_EQ(jobs().at(0).status, "failed");
  EXPECT_EQ(jobs().at(0).error, "Close the game before activating its update.");
  EXPECT_TRUE(fs::is_empty(scratch / "data" / "games" / "zelda64")) << "no staging folder stays";
  EXPECT_FALSE(fs::is_empty(scratch / "data" / "downloads")) << "the cache files stay";

  with([](runtime::Core& core) { core.running_games.edit().clear(); });
  ASSERT_EQ(call("control_download", R"({"id":")" + job_id + R"(","action":"resume"})"), "null");
  server.clear_requests();
  ASSERT_TRUE(downloads::run_scheduler_pass(store, downloads::production_download_services()));
  EXPECT_EQ(jobs().at(0).status, "complete") << jobs().at(0).error;
  EXPECT_TRUE(server.requests().empty()) << "installed from the cache";
  EXPECT_TRUE(managed().current.root.filename().string().starts_with("release-11-"));
}

}  // namespace
