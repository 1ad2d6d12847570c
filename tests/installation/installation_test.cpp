/*
 * Runs the installation step on small packages and checks what it leaves on the disk, in the
 * library record and in the live job. A run stages the package's files, reports that it is
 * activating, renames the staging folder to its release folder and then writes the library; what
 * comes after that may fail without undoing the install. The fixture's on_report hook lets a test
 * change the store in the middle of a run, at a progress report. Both on_report and save_fails
 * stay set until changed, so a test with several runs has to reset them. The last test needs no
 * fixture, as it deals with paths alone.
 */
#include "installation/installation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "installation/installed_game_files.hpp"
#include "installation/staging_ledger.hpp"
#include "library/library_entries.hpp"
#include "support/installation_run.hpp"
#include "support/zip_writer.hpp"
#include "text/sha256.hpp"

namespace {

// The run's own names: fs, Job, JobStatus, the fixture builders, game_folder, read, STAMP.
using namespace test_support::install_run;
using test_support::Installation;

TEST_F(Installation, AFirstInstallGoesLiveInItsOwnVersionFolder) {
  const fs::path cache = package("shipwright-77-77.part", "1");
  ASSERT_TRUE(install(job_, {cache}));

  const std::string stamp = std::to_string(STAMP);
  // The ledger gets the stage- name even for the run killed after its rename, as the journal is
  // begun before that. The sweep therefore has to find release-76-2 through the suffix it shares
  // with stage-76-2.
  EXPECT_EQ(game_folder(game_), std::vector<std::string>{"release-77-" + stamp});
  const fs::path root = game_ / ("release-77-" + stamp);
  const auto* stored = entry();
  ASSERT_TRUE(stored && stored->managed);
  const auto& v = stored->managed->current;
  EXPECT_EQ(v.root, root);
  EXPECT_EQ(v.executable, root / "soh.exe");
  EXPECT_EQ(v.version, "v9.77");
  EXPECT_EQ(v.release_id, 977u);
  EXPECT_EQ(v.asset_id, 77u);
  EXPECT_EQ(v.asset_name, "SoH-Windows.zip");
  // Sixty letters and the four-digit tail make 64 characters, the length of a SHA-256 in hex.
  EXPECT_EQ(v.digest, std::string(60, 'a') + "a1b2");  // written lower-case
  EXPECT_EQ(v.integrity_source, "github");
  EXPECT_FALSE(v.data_prepared);
  EXPECT_EQ(v.archive_bytes, 4321u);
  ASSERT_EQ(v.files.size(), 3u);
  EXPECT_EQ(v.files[1], (library::OwnedFile{"engine.dll", text::sha256_hex("engine 1"), 8}));
  // The two eights are the lengths of "engine 1" and "volume=5"; only the executable's size is
  // read back from the record.
  EXPECT_EQ(v.bytes, v.files[0].bytes + 8 + 8);
  EXPECT_TRUE(stored->managed->previous.empty());
  // The entry's own executable is the canonical path, while the managed record above keeps the
  // path as built from the game folder.
  EXPECT_EQ(stored->executable, fs::canonical(root / "soh.exe"));

  const Job done = live_job(job_.id);
  EXPECT_EQ(done.status, "complete");
  EXPECT_EQ(done.downloaded, 4321u);
  EXPECT_EQ(done.progress, 100u);
  EXPECT_EQ(done.error, "");
  EXPECT_EQ(saves_, 1);
  EXPECT_FALSE(fs::exists(cache));
  // Progress counts files, not bytes: with three files it is 1 * 100 / 3 = 33, then 66, then 100,
  // although the executable is far larger than the other two. Activating is reported once, after
  // the last file.
  EXPECT_EQ(reports_, (std::vector<std::string>{"extracting 0", "extracting 33", "extracting 66",
                                                "extracting 100", "activating 100"}));
}

TEST_F(Installation, AnUpdateCarriesUserFilesAndKeepsPreparedDataOnlyForTheSamePackage) {
  ASSERT_TRUE(install(job_, {package("a.part", "1")}));
  const fs::path first = entry()->managed->current.root;
  write_file(first / "saves" / "slot.sav", "progress");
  write_file(first / "settings.ini", "volume=9");
  {
    // The entries are copied, changed and saved as a whole. The scope gives the store's lock back
    // before the next install, which works on the same store.
    auto core = store_->lock();
    library::Entries copy = (*core)->library.entries;
    copy.at("shipwright").managed->current.data_prepared = true;
    ASSERT_TRUE(library::save_library_document((*core)->library, std::move(copy)));
  }

  clock_.advance(std::chrono::milliseconds(5));
  // The digest alone makes this a repair: the asset id is 78 instead of 77, and the package even
  // holds other engine bytes.
  Job same = job(78, "a1b2");  // the same digest in another case: a repair
  ASSERT_TRUE(install(same, {package("b.part", "2")}));
  const auto* stored = entry();
  const fs::path second = stored->managed->current.root;
  EXPECT_TRUE(stored->managed->current.data_prepared);
  EXPECT_EQ(read(second / "saves" / "slot.sav"), "progress");
  // The package brings its own settings.ini with volume=5, so the edited file has to win over the
  // packaged one. An unedited engine file goes the other way and comes from the new package.
  EXPECT_EQ(read(second / "settings.ini"), "volume=9");
  EXPECT_EQ(read(second / "engine.dll"), "engine 2");
  // The copy the repair replaced held nothing the repaired one lacks: no
  // record names it, as nothing is left of it.
  EXPECT_TRUE(stored->managed->previous.empty());
  EXPECT_TRUE(stored->managed->unkept.empty());
  EXPECT_EQ(game_folder(game_), std::vector<std::string>{second.filename()});

  clock_.advance(std::chrono::milliseconds(5));
  // Another digest means another package, so what was prepared from the old one no longer counts.
  ASSERT_TRUE(install(job(79, "ffff"), {package("c.part", "3")}));
  EXPECT_FALSE(entry()->managed->current.data_prepared);
}

// Every file below the folder, by its relative path.
std::vector<std::string> files_below(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    // Folders are skipped, so a folder left standing, empty or not, never shows in the result by
    // itself.
    if (!e.is_directory()) files.push_back(e.path().lexically_relative(folder));
  }
  // Directory iteration has no set order, and the tests compare with fixed lists. The order is by
  // byte: a dot sorts before capitals, and capitals before small letters.
  std::ranges::sort(files);
  return files;
}

TEST_F(Installation, ARepairTakesAwayWhatTheCopyItReplacedHoldsTwice) {
  ASSERT_TRUE(install(job_, {package("a.part", "1")}));
  const fs::path damaged = entry()->managed->current.root;
  write_file(damaged / "engine.dll", "broken");  // damaged, or the user's own build: stays
  // This needs a file system that tells case apart; elsewhere the line would overwrite engine.dll.
  write_file(damaged / "Engine.DLL", "mine");    // an engine file's name in other letters: stays
  write_file(damaged / "settings.ini", "volume=9");
  write_file(damaged / "saves" / "slot.sav", "progress");
  write_file(damaged / ".lanternoak-setup.log", "prepared");  // the launcher's own: stays

  clock_.advance(std::chrono::milliseconds(5));
  ASSERT_TRUE(install(job(78, "a1b2"), {package("b.part", "1")}));
  const auto* stored = entry();
  const fs::path repaired = stored->managed->current.root;
  EXPECT_EQ(read(repaired / "saves" / "slot.sav"), "progress");
  EXPECT_EQ(read(repaired / "settings.ini"), "volume=9");
  EXPECT_EQ(read(repaired / "engine.dll"), "engine 1");
  // soh.exe goes because it is unchanged. settings.ini and the save go because the repaired copy
  // now holds the same bytes.
  EXPECT_EQ(files_below(damaged),
            (std::vector<std::string>{".lanternoak-setup.log", "Engine.DLL", "engine.dll"}));
  EXPECT_TRUE(stored->managed->previous.empty());
  EXPECT_EQ(live_job("shipwright-78").status, "complete");
  // What stays is named: the changed engine file under its record, for the
  // uninstall's rules, the others counted in the folder the record names;
  // and the user is told.
  ASSERT_EQ(stored->managed->unkept.size(), 1u);
  const library::UnkeptCopy& copy = stored->managed->unkept[0];
  EXPECT_EQ(copy.root, damaged);
  EXPECT_EQ(copy.carried_to, repaired);
  EXPECT_FALSE(copy.removing);
  // The digest and the size are those of the package's file, not of the "broken" bytes on the
  // disk. An uninstall can thus still tell that the file was changed.
  EXPECT_EQ(copy.files,
            (std::vector<library::OwnedFile>{{"engine.dll", text::sha256_hex("engine 1"), 8}}));
  EXPECT_TRUE(copy.kept.empty());
  // The two are Engine.DLL and the setup log, counted but not listed by name. With the one engine
  // file above they make the 3 in the text below.
  EXPECT_EQ(copy.kept_count, 2u);
  EXPECT_EQ(library::kept_files_text(copy), "The repair left 3 files of the replaced copy in " +
                                                damaged.string() +
                                                ": changed files and files it did not carry over.");
}

TEST_F(Installation, ARepairThatCannotTakeAllOfTheReplacedCopyAwayNamesWhatIsLeft) {
  ASSERT_TRUE(install(job_, {package("a.part", "1")}));
  const fs::path damaged = entry()->managed->current.root;
  write_file(damaged / "saves" / "slot.sav", "progress");
  write_file(damaged / "Engine.DLL", "mine");
  // An engine file that became a folder stops the engine files' removal
  // part-way.
  fs::remove(damaged / "engine.dll");
  // A folder under an engine file's name cannot be removed as a file, whatever account runs the
  // test.
  fs::create_directory(damaged / "engine.dll");

  clock_.advance(std::chrono::milliseconds(5));
  ASSERT_TRUE(install(job(78, "a1b2"), {package("b.part", "1")}));
  const auto* stored = entry();
  EXPECT_EQ(read(stored->managed->current.root / "saves" / "slot.sav"), "progress");
  EXPECT_EQ(live_job("shipwright-78").status, "complete");
  // The files the repaired copy holds as they were go all the same; the one
  // it does not hold stays, named.
  EXPECT_EQ(files_below(damaged), std::vector<std::string>{"Engine.DLL"});
  EXPECT_TRUE(stored->managed->previous.empty());
  ASSERT_EQ(stored->managed->unkept.size(), 1u);
  EXPECT_EQ(stored->managed->unkept[0].root, damaged);
  EXPECT_TRUE(stored->managed->unkept[0].files.empty());
  EXPECT_EQ(stored->managed->unkept[0].kept_count, 1u);
  // The three are soh.exe, engine.dll and settings.ini of the repaired copy. The damaged copy adds
  // none, as its record lists no engine files any more.
  EXPECT_EQ(installation::uninstall_game_files(store_, "shipwright").value(),
            "Removed 3 unchanged engine files. Preserved saves, unknown files and 0 changed "
            "engine files in the game folders.");
  EXPECT_EQ(read(damaged / "Engine.DLL"), "mine");
}

TEST_F(Installation, ARunStoppedBeforeTheRenameTakesAwayItsStagingFolder) {
  struct Case {
    const char* what;
    std::function<void(JobStatus)> on_report;
    const char* error;
    const char* status;  // the live job's status afterwards
  };
  const Case cases[] = {
      {"paused after the activating report",
       [this](JobStatus s) {
         // The change comes after the report but before the rename, so the run has to look at the
         // live job once more before it goes live.
         if (s == JobStatus::activating) set_live_status(job_.id, JobStatus::paused);
       },
       "Paused or cancelled before activation.", "paused"},
      {"cancelled after the activating report",
       [this](JobStatus s) {
         if (s == JobStatus::activating) set_live_status(job_.id, JobStatus::cancelled);
       },
       "Paused or cancelled before activation.", "cancelled"},
      {"a game started while staging",
       [this](JobStatus s) {
         if (s != JobStatus::extracting) return;
         // The hook takes the store's lock itself, so the run must make its reports without
         // holding it. Extracting is reported several times, and setting the same key again
         // changes nothing.
         auto core = store_->lock();
         (*core)->running_games.edit()["shipwright"] = launching::TrackedProcess{};
       },
       "Close the game before activating its update.", "downloading"},
      {"a preparation started while staging",
       [this](JobStatus s) {
         if (s != JobStatus::extracting) return;
         auto core = store_->lock();
         (*core)->running_preparations.edit()["shipwright"] = preparation::PreparationJob{};
       },
       "Close the game before activating its update.", "downloading"},
  };
  const fs::path cache = package("shipwright-77-77.part", "1");
  for (const auto& c : cases) {
    on_report = c.on_report;
    EXPECT_EQ(install(job_, {cache}).error(), c.error) << c.what;
    EXPECT_TRUE(fs::is_empty(game_)) << c.what;
    EXPECT_EQ(entry(), nullptr) << c.what;
    // The step does not mark the job failed; where nobody paused or cancelled it, the status stays
    // as it was.
    EXPECT_EQ(live_job(job_.id).status, c.status) << c.what;
    EXPECT_TRUE(fs::exists(cache)) << c.what;
    // Once the game is closed, the same cache files install on a later run.
    on_report = nullptr;
    {
      // A game or preparation left running would stop the next case for the wrong reason, and a
      // paused or cancelled job would carry over into it.
      auto core = store_->lock();
      (*core)->running_games.edit().clear();
      (*core)->running_preparations.edit().clear();
      (*core)->downloads.jobs.edit().clear();
    }
  }
  // This works only because the hook was cleared in the loop; the last case's hook would start a
  // preparation again.
  ASSERT_TRUE(install(job_, {cache}));
  EXPECT_EQ(entry()->managed->current.asset_id, 77u);
}

TEST_F(Installation, WhatKilledRunsOfTheGameLeftGoesBeforeTheNextStages) {
  // One run killed while staging, one between the rename and the library
  // write: each left its journal and its folder.
  fs::create_directories(game_);
  for (const char* folder : {"stage-77-1", "release-76-2"}) {
    // The text after the first dash is the run's suffix: "stage-77-1" gives "77-1" and
    // "release-76-2" gives "76-2".
    const std::string suffix = std::string(folder).substr(std::string(folder).find('-') + 1);
    installation::StagingLedger killed(
        game_ / ("stage-" + suffix),
        game_ / (std::string(installation::STAGING_JOURNAL_PREFIX) + suffix));
    for (const char* file : {"soh.exe", "data/engine.dll"}) {
      // The file is named in the journal before it is made, the order a real run keeps. The ledger
      // then goes out of scope without being ended, as in a kill.
      killed.expect_file(game_ / ("stage-" + suffix) / file);
      test_support::write_file(game_ / folder / file, "engine");
    }
  }
  ASSERT_TRUE(install(job_, {package("a.part", "1")}));
  EXPECT_EQ(game_folder(game_), std::vector<std::string>{"release-77-" + std::to_string(STAMP)});
}

TEST_F(Installation, AFailedPackageLeavesNoFolderBehind) {
  const fs::path cache = data_ / "downloads" / "bad.part";
  fs::create_directories(cache.parent_path());
  test_support::write_zip(cache, {zip_file("soh.exe", "not a PE file")});
  EXPECT_EQ(install(job_, {cache}).error(), "This is not a Windows executable.");
  EXPECT_TRUE(fs::is_empty(game_));
  // The same cache path is written again, now with no soh.exe in the package at all.
  test_support::write_zip(cache, {zip_file("readme.txt", "x")});
  EXPECT_EQ(install(job_, {cache}).error(), "Expected exactly one soh.exe in the package.");
  EXPECT_TRUE(fs::is_empty(game_));
}

TEST_F(Installation, RefusesLinkedGameFolders) {
  fs::create_directories(data_);
  fs::create_directories(scratch_ / "elsewhere");
  fs::create_directory_symlink(scratch_ / "elsewhere", data_ / "games");
  EXPECT_EQ(install(job_, {package("a.part", "1")}).error(),
            "Managed game folders cannot be links.");
  // is_empty throws for a path that does not exist, so the game's folder is there by now, reached
  // through the link, with nothing staged in it.
  EXPECT_TRUE(fs::is_empty(scratch_ / "elsewhere" / "shipwright"));
}

TEST_F(Installation, AnInstallOverThreeKeptVersionsCleansTheDroppedOne) {
  for (std::uint64_t id = 71; id <= 74; ++id) {
    clock_.advance(std::chrono::milliseconds(1));
    // Each id gives its own digest, "0071" to "0074", so these are updates and not repairs, and
    // each replaced version is kept.
    ASSERT_TRUE(
        install(job(id, "00" + std::to_string(id)), {package("p.part", std::to_string(id))}));
  }
  const auto* stored = entry();
  ASSERT_EQ(stored->managed->previous.size(), 3u);
  // Kept versions run from newest to oldest: 73, 72, 71. The next install makes them 74, 73, 72
  // and drops 71.
  const fs::path oldest = stored->managed->previous[2].root;
  write_file(oldest / "saves" / "slot.sav", "keep me");
  write_file(oldest / "settings.ini", "volume=1");  // changed: stays

  clock_.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(install(job(75, "0075"), {package("p.part", "75")}));
  ASSERT_EQ(entry()->managed->previous.size(), 3u);
  EXPECT_FALSE(fs::exists(oldest / "soh.exe"));
  EXPECT_FALSE(fs::exists(oldest / "engine.dll"));
  EXPECT_EQ(read(oldest / "saves" / "slot.sav"), "keep me");
  EXPECT_EQ(read(oldest / "settings.ini"), "volume=1");
  EXPECT_TRUE(fs::exists(entry()->managed->previous[2].root / "engine.dll"));
  // What stays of the oldest is named, and the user is told.
  const auto& unkept = entry()->managed->unkept;
  ASSERT_EQ(unkept.size(), 1u);
  EXPECT_EQ(unkept[0].root, oldest);
  // Nothing was carried over from a version that is merely dropped. That is why the text below
  // speaks of a version no longer kept, where a repair names the replaced copy.
  EXPECT_FALSE(unkept[0].carried_to);
  EXPECT_EQ(unkept[0].files,
            (std::vector<library::OwnedFile>{{"settings.ini", text::sha256_hex("volume=5"), 8}}));
  // The save is the one counted file; with settings.ini, listed above, it makes the 2 in the text.
  EXPECT_EQ(unkept[0].kept_count, 1u);
  EXPECT_EQ(library::kept_files_text(unkept[0]),
            "v9.71 is no longer kept, but 2 of its files stay in " + oldest.string() +
                ": changed files and files added since it was installed.");
}

TEST_F(Installation, AfterActivationTheRecordStands) {
  // A failed final save: installed and recorded, so the job stays complete
  // and the page hears of the save through the warning.
  save_fails = true;
  ASSERT_TRUE(install(job_, {package("a.part", "1")}));
  EXPECT_EQ(live_job(job_.id).status, "complete");
  EXPECT_EQ(store_->lock().value()->warning, "Could not save local data.");
  save_fails = false;

  // A job removed meanwhile: the version is recorded, the run says so.
  clock_.advance(std::chrono::milliseconds(1));
  Job gone = job(78, "0078");
  on_report = [&](JobStatus s) {
    // The job vanishes at the same point where a pause would stop the run. A missing job does not
    // stop it: the version goes live, and only the result reports the removal.
    if (s != JobStatus::activating) return;
    auto core = store_->lock();
    std::erase_if((*core)->downloads.jobs.edit(), [&](const Job& j) { return j.id == gone.id; });
  };
  const fs::path cache = package("b.part", "2");
  EXPECT_EQ(install(gone, {cache}).error(), "Download removed.");
  EXPECT_EQ(entry()->managed->current.asset_id, 78u);
  // The cache files go only when the run succeeds to its end.
  EXPECT_TRUE(fs::exists(cache));
}

TEST_F(Installation, AVersionTheLibraryCannotRecordIsTakenAway) {
  {
    auto core = store_->lock();
    (*core)->library.path = scratch_ / "a-file" / "library-v1.json";
  }
  // A regular file stands where the library's folder should be, so the write fails for any user.
  // By then the folder has its release name, and the run must take that away, not a staging
  // folder.
  write_file(scratch_ / "a-file", "");
  EXPECT_FALSE(install(job_, {package("a.part", "1")}));
  EXPECT_TRUE(fs::is_empty(game_));
  EXPECT_EQ(live_job(job_.id).status, "downloading");
}

TEST(StagedExecutablePath, MustLieInsideTheStagingFolder) {
  const fs::path staging = "/data/games/g/stage-1-2";
  EXPECT_EQ(installation::staged_executable_path(staging / "bin/game.exe", staging).value(),
            "bin/game.exe");
  // Each path fails in its own way: beside the folder, the folder itself, inside by its leading
  // parts but out again through "..", and stage-1-23, which a plain text prefix test against
  // stage-1-2 would let through.
  for (const fs::path& outside :
       {fs::path("/data/games/g/game.exe"), staging, staging / ".." / "game.exe",
        fs::path("/data/games/g/stage-1-23/x.exe")}) {
    EXPECT_EQ(installation::staged_executable_path(outside, staging).error(),
              "Invalid staged executable.")
        << outside;
  }
}

}  // namespace
