/*
 * Gives each test a scratch data folder, a Core store over it and installation services whose
 * callbacks report back into the fixture. A test makes a job and its package, then calls
 * install(), which puts the job in the Core's queue and runs the installation with those services.
 * Progress goes to `reports_` and queue saves are counted in `saves_`, while `on_report` and
 * `save_fails` let a test step in or make a save fail during the run.
 */
#pragma once
// A download job's installation run over a test Core: the job of a version
// of "shipwright", its package in the data folder's downloads, and the run
// with its progress reports and queue saves recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "installation/installation.hpp"
#include "library/library_entries.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"
#include "support/zip_writer.hpp"

namespace test_support {

namespace install_run {
namespace fs = std::filesystem;
using downloads::Job;
using downloads::JobStatus;
using test_support::pe_bytes;
using test_support::write_file;
using test_support::zip_file;

// The time the fake clock is set to, in Unix milliseconds, so a test can compare stored times with
// a known value.
constexpr std::int64_t STAMP = 1'765'000'000'123;

inline std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Folder names under games/shipwright.
inline std::vector<std::string> game_folder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  // A directory iterator gives its entries in no fixed order, so they are sorted to be compared
  // with a list.
  std::ranges::sort(names);
  return names;
}

class Installation : public ::testing::Test {
 protected:
  Installation() : store_(runtime::make_shared_store(test_support::make_test_core(data_))) {
    clock_.set_unix_millis(STAMP);
    services_.clock = &clock_;
    // The removal of the copies a run leaves unkept runs within the run, so
    // install() returns with its outcome; a test of where it runs sets its own.
    services_.start_removal = [](std::function<void()> body) {
      body();
      return true;
    };
    services_.update_job_progress = [this](std::string_view, std::uint64_t downloaded,
                                           std::uint64_t speed, JobStatus status,
                                           std::uint64_t progress) -> Status {
      // 4321 is the byte count install() passes in, and nothing is being downloaded any more, so
      // the speed must be 0.
      EXPECT_EQ(downloaded, 4321u);
      EXPECT_EQ(speed, 0u);
      reports_.push_back(std::string(downloads::job_status_text(status)) + " " +
                         std::to_string(progress));
      // Runs after the report is recorded, so the hook finds its own report last in `reports_`.
      if (on_report) on_report(status);
      return {};
    };
    services_.save_download_queue = [this](const downloads::DownloadQueue&) -> Status {
      // A save that is made to fail is counted too.
      ++saves_;
      if (save_fails) return fail("Could not save local data.");
      return {};
    };
    job_ = job(77, "A1B2");
  }

  // The asset id also shapes the job id, tag and release id, so two ids stand for two versions of
  // one game: 77 gives "shipwright-77", "v9.77" and 977.
  Job job(std::uint64_t asset_id, std::string sha256) {
    Job j;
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
    // The 60 letters leave room for four more characters, which complete the 64 hex digits of a
    // SHA-256.
    j.asset.sha256 = std::string(60, 'A') + sha256;
    j.asset.managed = true;
    j.asset.integrity_source = "github";
    return j;
  }

  // The package of a version: the executable, an engine file and settings.
  fs::path package(const std::string& name, const std::string& version) {
    const fs::path path = data_ / "downloads" / name;
    fs::create_directories(path.parent_path());
    // The executable's size depends only on the length of the version: "v9.77" gives 205 bytes.
    // Versions of equal length differ in engine.dll alone.
    test_support::write_zip(
        path, {zip_file("soh.exe", pe_bytes(64, 200 + version.size())),
               zip_file("engine.dll", "engine " + version), zip_file("settings.ini", "volume=5")});
    return path;
  }

  Status install(const Job& j, const std::vector<fs::path>& files) {
    {
      // The inner block lets the lock go before the installation starts. A job already in the
      // queue is left as it is, so a second run keeps its live status.
      auto core = store_->lock();
      auto& jobs = (*core)->downloads.jobs.edit();
      if (std::ranges::find(jobs, j.id, &Job::id) == jobs.end()) jobs.push_back(j);
    }
    // Only the reports start afresh with each run; `saves_` goes on counting.
    reports_.clear();
    return installation::install_downloaded_job(store_, j, data_, files, 4321, services_);
  }

  const library::Entry* entry() {
    auto core = store_->lock();
    return library::find_library_entry((*core)->library, "shipwright");
  }
  // Gives a copy, which stays valid once the lock is gone. The id must be in the queue.
  Job live_job(const std::string& id) {
    auto core = store_->lock();
    return *std::ranges::find((*core)->downloads.jobs, id, &Job::id);
  }
  void set_live_status(const std::string& id, JobStatus status) {
    auto core = store_->lock();
    std::ranges::find((*core)->downloads.jobs.edit(), id, &Job::id)->status =
        downloads::job_status_text(status);
  }

  // The order of these members matters: `data_` is built from `scratch_`, and the constructor
  // builds `store_` from `data_`. Destruction runs the other way, so the scratch folder is removed
  // last.
  test_support::ScratchFolder scratch_;
  fs::path data_ = scratch_ / "data";
  fs::path game_ = data_ / "games" / "shipwright";
  runtime::SharedStore<runtime::Core> store_;
  test_support::FakeClock clock_;
  installation::InstallationServices services_;
  std::vector<std::string> reports_;
  std::function<void(JobStatus)> on_report;
  int saves_ = 0;
  bool save_fails = false;
  Job job_;
};

}  // namespace install_run

using install_run::Installation;

}  // namespace test_support
