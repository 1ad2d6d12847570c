// What a power loss keeps of an installation run and of a removal: the
// file-system calls in the order made, checked against the rule that a
// name or a byte counts only once it was flushed (file_calls.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "file_calls.hpp"
#include "installation/installed_game_files.hpp"
#include "installation/leftover_stagings.hpp"
#include "installation/staging_ledger.hpp"
#include "support/installation_run.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::FileCall;
using test_support::FileCalls;
using test_support::write_file;
using test_support::install_run::STAMP;

fs::path real_path(const fs::path& path) {
  return fs::weakly_canonical(path);
}

bool lies_below(const fs::path& path, const fs::path& folder) {
  const auto rel = path.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

// A call after which the name `path` made or removed survives a power loss.
bool flushes_name(const FileCall& call, const fs::path& path) {
  return call.call == "syncfs" || (call.call == "fsync" && call.path == path.parent_path());
}

// A call after which the bytes written to `path` survive a power loss.
bool flushes_data(const FileCall& call, const fs::path& path) {
  return call.call == "syncfs" ||
         ((call.call == "fsync" || call.call == "fdatasync") && call.path == path);
}

bool any_between(const std::vector<FileCall>& calls, std::size_t after, std::size_t before,
                 const std::function<bool(const FileCall&)>& match) {
  for (std::size_t i = after + 1; i < before && i < calls.size(); ++i) {
    if (match(calls[i])) return true;
  }
  return false;
}

// The index of the last `name` call on `path` among the first `before`
// calls; calls.size() when there is none.
std::size_t last_call(const std::vector<FileCall>& calls, std::string_view name,
                      const fs::path& path, std::size_t before = SIZE_MAX) {
  std::size_t found = calls.size();
  for (std::size_t i = 0; i < before && i < calls.size(); ++i) {
    if (calls[i].call == name && calls[i].path == path) found = i;
  }
  return found;
}

// Every name removed below `folder` before calls[until] is flushed before
// it; `what` says which run, `at` what calls[until] is.
void expect_removals_flushed_before(const std::vector<FileCall>& calls, std::size_t until,
                                    const fs::path& folder, const char* what, const char* at) {
  ASSERT_LT(until, calls.size()) << what << ": " << at << " never came";
  std::size_t removed = 0;
  for (std::size_t i = 0; i < until; ++i) {
    const FileCall& call = calls[i];
    if ((call.call != "unlink" && call.call != "rmdir") || !lies_below(call.path, folder)) continue;
    ++removed;
    EXPECT_TRUE(
        any_between(calls, i, until, [&](const FileCall& c) { return flushes_name(c, call.path); }))
        << what << ": " << call.path << " was removed but not flushed before " << at;
  }
  EXPECT_GT(removed, 0u) << what << ": nothing was removed before " << at;
}

class FlushOrder : public test_support::Installation {
 protected:
  std::string run_suffix(std::uint64_t asset_id, std::int64_t stamp) const {
    return std::to_string(asset_id) + "-" + std::to_string(stamp);
  }
  fs::path journal_of(const std::string& suffix) const {
    return real_path(game_) / (std::string(installation::STAGING_JOURNAL_PREFIX) + suffix);
  }
};

TEST_F(FlushOrder, TheJournalReachesTheDiskBeforeTheFilesItNames) {
  // An update, so that both the package's files and a carried save are made.
  ASSERT_TRUE(install(job_, {package("a.part", "1")}));
  write_file(entry()->managed->current.root / "saves" / "slot.sav", "progress");
  clock_.advance(std::chrono::milliseconds(5));
  const fs::path cache = package("b.part", "2");
  std::vector<FileCall> calls;
  {
    FileCalls recorder(data_ / "games");
    ASSERT_TRUE(install(job(78, "0078"), {cache}));
    calls = recorder.calls();
  }
  const std::string suffix = run_suffix(78, STAMP + 5);
  const fs::path journal = journal_of(suffix);
  const fs::path stage = real_path(game_) / ("stage-" + suffix);

  std::size_t files_made = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const FileCall& call = calls[i];
    if (call.call != "create" || !lies_below(call.path, stage)) continue;
    ++files_made;
    // Every record written so far is flushed before the file is made.
    const std::size_t last_record = last_call(calls, "write", journal, i);
    ASSERT_LT(last_record, i) << call.path << " was made before the journal named anything";
    EXPECT_TRUE(any_between(calls, last_record, i,
                            [&](const FileCall& c) { return flushes_data(c, journal); }))
        << call.path << " was made before the journal naming it was flushed";
  }
  EXPECT_EQ(files_made, 4u);  // three package files and the save
  const std::size_t journal_made = last_call(calls, "create", journal);
  const std::size_t stage_made = last_call(calls, "mkdir", stage);
  ASSERT_LT(journal_made, stage_made);
  EXPECT_TRUE(any_between(calls, journal_made, stage_made, [&](const FileCall& c) {
    return flushes_name(c, journal);
  })) << "the staging folder was made before the journal's name was flushed";
}

// A first install makes the game's folders, and each is flushed into its
// parent before the run's journal goes into them.
TEST_F(FlushOrder, AFirstInstallFlushesTheFoldersItMakesBeforeTheJournal) {
  const fs::path cache = package("a.part", "1");
  std::vector<FileCall> calls;
  {
    FileCalls recorder(data_);
    ASSERT_TRUE(install(job_, {cache}));
    calls = recorder.calls();
  }
  const fs::path journal = journal_of(run_suffix(77, STAMP));
  const std::size_t journal_made = last_call(calls, "create", journal);
  ASSERT_LT(journal_made, calls.size()) << "the journal was not made";
  for (const fs::path& folder : {real_path(data_ / "games"), real_path(game_)}) {
    const std::size_t made = last_call(calls, "mkdir", folder, journal_made);
    ASSERT_LT(made, journal_made) << folder << " was not made before the journal";
    EXPECT_TRUE(any_between(calls, made, journal_made,
                            [&](const FileCall& c) { return flushes_name(c, folder); }))
        << folder << " was not flushed into its parent before the journal was made";
  }
}

TEST_F(FlushOrder, AJournalThatCannotBeWrittenFailsTheRun) {
  // Worked out ahead: the test's calls run inside the recorder.
  const fs::path journal = journal_of(run_suffix(77, STAMP));
  const fs::path game = real_path(game_);
  const auto journal_call = [&](const char* name) {
    return [&, name](const FileCall& call) { return call.call == name && call.path == journal; };
  };
  struct Case {
    const char* what;
    std::function<bool(const FileCall&)> fails;
  };
  const Case cases[] = {
      {"the journal cannot be made", journal_call("create")},
      {"a record cannot be written", journal_call("write")},
      {"the records cannot be flushed", journal_call("fdatasync")},
      {"the journal's name cannot be flushed",
       [&](const FileCall& call) { return call.call == "fsync" && call.path == game; }},
  };
  const fs::path cache = package("a.part", "1");
  for (const auto& c : cases) {
    {
      FileCalls recorder(data_ / "games");
      recorder.fail_when(c.fails);
      const Status run = install(job_, {cache});
      ASSERT_FALSE(run) << c.what;
      EXPECT_EQ(run.error(), "Could not write the installation journal.") << c.what;
    }
    EXPECT_TRUE(fs::is_empty(game_)) << c.what;
    EXPECT_EQ(entry(), nullptr) << c.what;
  }
  ASSERT_TRUE(install(job_, {cache}));
}

// Every name a removal took away is flushed before the last write of the
// library, the one that records the removal.
TEST_F(FlushOrder, RemovalsReachTheDiskBeforeTheLibraryRecordsThem) {
  const fs::path library = real_path(data_ / "library-v1.json");
  const auto expect_flushed_before_the_record = [&](const std::vector<FileCall>& calls,
                                                    const fs::path& folder, const char* what) {
    expect_removals_flushed_before(calls, last_call(calls, "rename", library), folder, what,
                                   "the record");
  };
  {
    // A repair: the copy it replaced loses its files, then its record.
    ASSERT_TRUE(install(job_, {package("a.part", "1")}));
    const fs::path replaced = real_path(entry()->managed->current.root);
    clock_.advance(std::chrono::milliseconds(5));
    const fs::path cache = package("b.part", "1");
    FileCalls recorder(data_);
    ASSERT_TRUE(install(job(78, "A1B2"), {cache}));
    expect_flushed_before_the_record(recorder.calls(), replaced, "a repair");
  }
  {
    FileCalls recorder(data_);
    ASSERT_TRUE(installation::uninstall_game_files(store_, "shipwright"));
    expect_flushed_before_the_record(recorder.calls(), real_path(data_ / "games"), "an uninstall");
  }
  {
    // A fifth version: the oldest loses its files, then its record.
    for (std::uint64_t id = 71; id <= 74; ++id) {
      clock_.advance(std::chrono::milliseconds(1));
      ASSERT_TRUE(install(job(id, "00" + std::to_string(id)), {package("p.part", "1")}));
    }
    const fs::path oldest = real_path(entry()->managed->previous.at(2).root);
    clock_.advance(std::chrono::milliseconds(1));
    const fs::path cache = package("p.part", "1");
    FileCalls recorder(data_);
    ASSERT_TRUE(install(job(75, "0075"), {cache}));
    expect_flushed_before_the_record(recorder.calls(), oldest, "a version no longer kept");
  }
}

// The files an update carries over are named in the journal together: one
// write and one flush for all of them, before the first is made.
TEST_F(FlushOrder, TheJournalNamesTheCarriedFilesInOneWriteAndOneFlush) {
  ASSERT_TRUE(install(job_, {package("a.part", "1")}));
  const fs::path first = entry()->managed->current.root;
  constexpr int SAVES = 200;
  for (int i = 0; i < SAVES; ++i) {
    write_file(first / "saves" / ("slot-" + std::to_string(i) + ".sav"), "progress");
  }
  clock_.advance(std::chrono::milliseconds(5));
  const fs::path cache = package("b.part", "2");
  std::vector<FileCall> calls;
  {
    FileCalls recorder(data_ / "games");
    ASSERT_TRUE(install(job(78, "0078"), {cache}));
    calls = recorder.calls();
  }
  const std::string suffix = run_suffix(78, STAMP + 5);
  const fs::path journal = journal_of(suffix);
  const fs::path saves = real_path(game_) / ("stage-" + suffix) / "saves";
  const auto count = [&](std::string_view name, const std::function<bool(const fs::path&)>& at) {
    return std::ranges::count_if(
        calls, [&](const FileCall& call) { return call.call == name && at(call.path); });
  };
  const auto is_journal = [&](const fs::path& path) { return path == journal; };
  EXPECT_EQ(count("create", [&](const fs::path& path) { return lies_below(path, saves); }), SAVES);
  // One of each names the package's three files, one of each the saves.
  EXPECT_EQ(count("write", is_journal), 2);
  EXPECT_EQ(count("fdatasync", is_journal), 2);
}

// Every name a run's removal took away is flushed before the journal goes:
// else a power loss could keep the files and lose the journal that names
// them, and every later sweep would keep them for good.
TEST_F(FlushOrder, ARunsRemovalsReachTheDiskBeforeItsJournalGoes) {
  const fs::path game = real_path(game_);
  const std::string suffix = run_suffix(77, STAMP);
  const fs::path stage = game / ("stage-" + suffix);
  const auto expect_flushed_before_the_journal_goes = [&](const std::vector<FileCall>& calls,
                                                          const char* what) {
    expect_removals_flushed_before(calls, last_call(calls, "unlink", journal_of(suffix)), game,
                                   what, "the journal went");
  };
  {
    // A run that fails once it has staged a file takes what it made away.
    FileCalls recorder(data_ / "games");
    int staged = 0;
    recorder.fail_when([&](const FileCall& call) {
      return call.call == "create" && lies_below(call.path, stage) && ++staged == 2;
    });
    ASSERT_FALSE(install(job_, {package("a.part", "1")}));
    expect_flushed_before_the_journal_goes(recorder.calls(), "a failed run");
  }
  {
    // The start-up sweep of what a killed run left: its journal and files,
    // the ledger dropped without ending, as a kill drops it.
    {
      installation::StagingLedger killed(stage, journal_of(suffix));
      for (const char* file : {"Game.exe", "data/1.dat"}) {
        ASSERT_TRUE(killed.expect_file(stage / file));
        write_file(stage / file, "engine");
      }
    }
    FileCalls recorder(data_ / "games");
    (void)installation::remove_leftover_stagings(game_, {}, nullptr);
    expect_flushed_before_the_journal_goes(recorder.calls(), "the sweep after a kill");
  }
}

}  // namespace
