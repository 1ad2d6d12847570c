// An update that carries 2,000 user files (4 KiB saves; 200 in a quick run)
// from the current version into the new one, against copying the same
// files with `cp -r` and one `sync -f` of their file system. The update
// also stages its three-file package, goes live and records the version;
// its journal names the carried files in one write and one flush, and one
// flush of the file system puts the copies on the disk, so it should cost
// little more than the copy and its flush (bound: at most 2x). Each round of
// either side makes its files afresh (untimed) and times only the update or
// the copy.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/registration.hpp"
#include "comparison.hpp"
#include "installation/installation.hpp"
#include "runtime/registry.hpp"
#include "runtime/store.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"
#include "support/zip_writer.hpp"

namespace {

namespace fs = std::filesystem;
using bench_support::require;

std::size_t save_count() {
  return bench_support::sized<std::size_t>(2000, 200);
}
constexpr std::size_t SAVE_BYTES = 4096;

downloads::Job job(std::uint64_t asset_id) {
  downloads::Job j;
  j.id = "shipwright-" + std::to_string(asset_id);
  j.game_id = "shipwright";
  j.title = "Ship of Harkinian";
  j.status = "downloading";
  j.release.tag = "v9." + std::to_string(asset_id);
  j.release.release_id = 900 + asset_id;
  j.release.url = "https://github.com/HarbourMasters/Shipwright/releases/tag/v9";
  j.asset.id = asset_id;
  j.asset.name = "SoH-Windows.zip";
  j.asset.size = 4321;
  j.asset.url = "https://github.com/HarbourMasters/Shipwright/releases/download/v9/SoH.zip";
  j.asset.sha256 = std::string(60, 'a') + std::to_string(1000 + asset_id);
  j.asset.managed = true;
  j.asset.integrity_source = "github";
  return j;
}

fs::path package(const fs::path& data, std::uint64_t asset_id) {
  const fs::path path = data / "downloads" / ("shipwright-" + std::to_string(asset_id) + ".part");
  fs::create_directories(path.parent_path());
  test_support::write_zip(
      path, {test_support::zip_file("soh.exe", test_support::pe_bytes(64, 300 + asset_id)),
             test_support::zip_file("engine.dll", "engine " + std::to_string(asset_id)),
             test_support::zip_file("settings.ini", "volume=5")});
  return path;
}

// The saves, "saves/<n / 100>/slot-<n>.sav" below `root`.
void write_saves(const fs::path& root) {
  const std::string bytes(SAVE_BYTES, 's');
  for (std::size_t n = 0; n < save_count(); ++n) {
    test_support::write_file(
        root / "saves" / std::to_string(n / 100) / ("slot-" + std::to_string(n) + ".sav"), bytes);
  }
}

// The game's Core over a data folder, with services that report nowhere.
struct GameCore {
  explicit GameCore(const fs::path& data, std::int64_t stamp)
      : store(runtime::make_shared_store(test_support::make_test_core(data))) {
    clock.set_unix_millis(stamp);
    services.clock = &clock;
    services.update_job_progress = [](std::string_view, std::uint64_t, std::uint64_t,
                                      downloads::JobStatus, std::uint64_t) -> Status { return {}; };
    services.save_download_queue = [](const downloads::DownloadQueue&) -> Status { return {}; };
  }
  runtime::SharedStore<runtime::Core> store;
  test_support::FakeClock clock;
  installation::InstallationServices services;
};

Status run_job(GameCore& game, const fs::path& data, const downloads::Job& j) {
  {
    auto core = game.store->lock();
    require(bool(core), "library busy");
    (*core)->downloads.jobs.edit().push_back(j);
  }
  return installation::install_downloaded_job(game.store, j, data, {package(data, j.asset.id)},
                                              4321, game.services);
}

}  // namespace

int main() {
  app::register_all(runtime::Registry::process());
  return bench_support::run_guarded("install_carry_bench", [] {
    using namespace bench_support;
    const fs::path scratch =
        fs::temp_directory_path() / ("dorvo-install-carry-bench-" + std::to_string(::getpid()));
    const fs::path data = scratch / "data";
    const fs::path copy_from = scratch / "from";
    const fs::path copy_to = scratch / "to";
    std::int64_t stamp = 1'765'000'000'000;

    const auto update = [&] {
      fs::remove_all(data);
      GameCore game(data, stamp++);
      require(bool(run_job(game, data, job(77))), "the first install failed");
      fs::path first;
      {
        auto core = game.store->lock();
        first = (*core)->library.entries->at("shipwright").managed->current.root;
      }
      write_saves(first);
      game.clock.advance(std::chrono::milliseconds(5));
      const double seconds =
          seconds_of([&] { require(bool(run_job(game, data, job(78))), "the update failed"); });
      return seconds;
    };
    const auto copy = [&] {
      fs::remove_all(copy_from);
      fs::remove_all(copy_to);
      write_saves(copy_from);
      return seconds_of([&] {
        require(shell("cp -r '" + copy_from.string() + "' '" + copy_to.string() + "' && sync -f '" +
                      copy_to.string() + "'"),
                "cp failed");
      });
    };
    Comparison comparison(
        "update carrying " + std::to_string(save_count()) + " user files vs cp -r + sync -f",
        Bound::ratio_at_most(2.0));
    compare(comparison, update, copy);
    fs::remove_all(scratch);
  });
}
