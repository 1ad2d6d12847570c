/*
 * Builds small game folders as an interrupted or running installation leaves them, runs
 * remove_leftover_stagings over them, and compares the whole remaining tree and the log with what
 * is expected. In the table-driven test a case's setup fills a fresh scratch folder, mostly
 * through killed_run, and returns the version folders that count as recorded. A setup can also
 * hand a ledger back, which then stays alive during the cleanup and marks its job as running. The
 * second test takes a StagingLedger through its two endings, keep and remove_all, and checks that
 * no journal is left behind.
 */
#include "installation/leftover_stagings.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "installation/staging_ledger.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using installation::StagingLedger;
using test_support::write_file;

// What a killed run leaves: its journal listing `files` (relative to its
// staging folder) and those files in `folder`; the ledger is dropped without
// ending, as a kill drops it.
std::unique_ptr<StagingLedger> killed_run(const fs::path& game, const std::string& folder,
                                          const std::vector<std::string>& files,
                                          bool live = false) {
  // Everything after the first "-" is the suffix, so "release-1-5" gives "1-5". The ledger is then
  // still set up for stage-1-5 while the files lie in release-1-5, which is the state between the
  // rename and the version record.
  const std::string suffix = folder.substr(folder.find('-') + 1);
  auto ledger = std::make_unique<StagingLedger>(
      game / ("stage-" + suffix),
      game / (std::string(installation::STAGING_JOURNAL_PREFIX) + suffix));
  for (const auto& file : files) {
    ledger->expect_file(game / ("stage-" + suffix) / file);
    // Paths starting with ".." are listed in the journal but not created, so a case can put its
    // own files where they lead.
    if (!file.starts_with("..")) write_file(game / folder / file, "engine");
  }
  // A dropped ledger leaves its journal on disk and the function returns null. With `live` the
  // caller has to hold the returned ledger until the cleanup has run.
  if (!live) ledger.reset();
  return ledger;
}

// Every path below `root`, folders marked with a trailing "/", links with "@".
std::vector<std::string> listing(const fs::path& root) {
  std::vector<std::string> out;
  // The iterator does not follow links to folders by default, so a link to the outside folder
  // shows up as one entry without its contents.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string rel = it->path().lexically_relative(root).generic_string();
    // The link test has to come first: is_directory follows links and would mark a link to a
    // folder with "/".
    out.push_back(rel + (it->is_symlink() ? "@" : it->is_directory() ? "/" : ""));
  }
  // Directory order is unspecified, so the result is sorted bytewise. The expected lists must
  // follow that order, with "Game.exe" before "data".
  std::ranges::sort(out);
  return out;
}

std::string read_all(std::FILE* file) {
  // The log was written through this same stream; going back to the start also makes the switch
  // from writing to reading valid.
  std::rewind(file);
  std::string text;
  // `c` is an int so that EOF stays distinct from a 0xFF byte.
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(char(c));
  return text;
}

TEST(LeftoverStagings, TakesAwayOnlyWhatAKilledRunWroteInsideItsOwnFolders) {
  struct Case {
    const char* what;
    // Fills the game folder; the version folders the library records.
    std::function<std::vector<fs::path>(const fs::path& game, const fs::path& outside,
                                        std::unique_ptr<StagingLedger>& live)>
        setup;
    std::vector<std::string> left;  // below the scratch folder afterwards
    const char* log;
  };
  // The cases keep a pointer into this string, so it must outlive them. "{game}" is filled in
  // later because every case gets another scratch path.
  const std::string kept_log =
      "Kept the unfinished installation folder {game}/stage-1-5: it holds files Dorvo did not "
      "write there.\n";
  const Case cases[] = {
      {"a staging folder cut short",
       [](const fs::path& game, const fs::path&, auto&) {
         killed_run(game, "stage-1-5", {"Game.exe", "data/levels/1.dat", "data/2.dat"});
         // An empty folder the journal does not list must not hold back the removal of its parent.
         fs::create_directories(game / "stage-1-5/empty");
         return std::vector<fs::path>{};
       },
       {"game/", "outside/"},
       ""},
      {"a version folder renamed but not recorded",
       [](const fs::path& game, const fs::path&, auto&) {
         killed_run(game, "release-1-5", {"Game.exe", "data/1.dat"});
         return std::vector<fs::path>{};
       },
       {"game/", "outside/"},
       ""},
      {"owned by a live job",
       [](const fs::path& game, const fs::path&, auto& live) {
         // Handing the ledger out keeps it alive past the setup, and both its journal and its
         // files must survive.
         live = killed_run(game, "stage-1-5", {"Game.exe"}, true);
         return std::vector<fs::path>{};
       },
       {"game/", "game/.lanternoak-staging-1-5", "game/stage-1-5/", "game/stage-1-5/Game.exe",
        "outside/"},
       ""},
      {"named by a version record",
       [](const fs::path& game, const fs::path&, auto&) {
         killed_run(game, "release-1-5", {"Game.exe"});
         // Same disk state as an unrecorded rename, but reported as recorded: the version folder
         // stays and only the journal goes.
         return std::vector<fs::path>{game / "release-1-5"};
       },
       {"game/", "game/release-1-5/", "game/release-1-5/Game.exe", "outside/"},
       ""},
      {"holding a user file",
       [](const fs::path& game, const fs::path&, auto&) {
         killed_run(game, "stage-1-5", {"Game.exe", "saves/auto.sav"});
         // Not in the journal, so it stays together with the folders above it, while the listed
         // auto.sav beside it is removed.
         write_file(game / "stage-1-5/saves/mine.sav", "user");
         return std::vector<fs::path>{};
       },
       {"game/", "game/stage-1-5/", "game/stage-1-5/saves/", "game/stage-1-5/saves/mine.sav",
        "outside/"},
       kept_log.c_str()},
      {"a link in place of a listed file and of a folder",
       [](const fs::path& game, const fs::path& outside, auto&) {
         killed_run(game, "stage-1-5", {"Game.exe", "data/1.dat"});
         write_file(outside / "Game.exe", "theirs");
         write_file(outside / "data/1.dat", "theirs");
         fs::remove(game / "stage-1-5/Game.exe");
         fs::create_symlink(outside / "Game.exe", game / "stage-1-5/Game.exe");
         fs::remove_all(game / "stage-1-5/data");
         // The listed path data/1.dat still resolves, now to a file outside. Both links and their
         // targets must stay, and the links count as foreign content in the log.
         fs::create_directory_symlink(outside / "data", game / "stage-1-5/data");
         return std::vector<fs::path>{};
       },
       {"game/", "game/stage-1-5/", "game/stage-1-5/Game.exe@", "game/stage-1-5/data@", "outside/",
        "outside/Game.exe", "outside/data/", "outside/data/1.dat"},
       kept_log.c_str()},
      {"a linked run folder",
       [](const fs::path& game, const fs::path& outside, auto&) {
         killed_run(game, "stage-9-5", {"Game.exe"});
         write_file(outside / "Game.exe", "theirs");
         // The link has the run's suffix and its target holds a file with a listed name. The real
         // stage-9-5 goes, the link and its target stay, and nothing is logged.
         fs::create_directory_symlink(outside, game / "release-9-5");
         return std::vector<fs::path>{};
       },
       {"game/", "game/release-9-5@", "outside/", "outside/Game.exe"},
       ""},
      {"paths that lead outside the game folder",
       [](const fs::path& game, const fs::path& outside, auto&) {
         write_file(outside / "x.dll", "theirs");
         // Seen from stage-1-5, the first path reaches the outside folder and the second a
         // neighbouring run. Neither file may go, though the journal itself does.
         killed_run(game, "stage-1-5", {"../../outside/x.dll", "../stage-2-2/a"});
         write_file(game / "stage-2-2/a", "other run");
         return std::vector<fs::path>{};
       },
       {"game/", "game/stage-2-2/", "game/stage-2-2/a", "outside/", "outside/x.dll"},
       ""},
      {"a journal past its cap, which no run writes",
       [](const fs::path& game, const fs::path&, auto&) {
         killed_run(game, "stage-1-5", {"Game.exe"});
         const fs::path journal = game / ".lanternoak-staging-1-5";
         // One byte over the cap is enough for the journal to be left alone, and with it the
         // folder it lists.
         fs::resize_file(journal, installation::MAX_STAGING_JOURNAL_BYTES + 1);
         return std::vector<fs::path>{};
       },
       {"game/", "game/.lanternoak-staging-1-5", "game/stage-1-5/", "game/stage-1-5/Game.exe",
        "outside/"},
       ""},
  };
  for (const auto& c : cases) {
    test_support::ScratchFolder scratch;
    const fs::path game = scratch / "game";
    fs::create_directories(game);
    fs::create_directories(scratch / "outside");
    // Declared after `scratch`, so a live ledger is destroyed before the scratch folder is.
    std::unique_ptr<StagingLedger> live;
    const auto recorded = c.setup(game, scratch / "outside", live);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(std::tmpfile(), &std::fclose);
    installation::remove_leftover_stagings(game, recorded, log.get());
    EXPECT_EQ(listing(scratch.path()), c.left) << c.what;
    std::string expected_log = c.log;
    if (const auto at = expected_log.find("{game}"); at != std::string::npos) {
      expected_log.replace(at, 6, game.string());
    }
    EXPECT_EQ(read_all(log.get()), expected_log) << c.what;
  }
}

TEST(LeftoverStagings, ARunThatEndsTakesItsJournalAlong) {
  test_support::ScratchFolder scratch;
  const fs::path game = scratch / "game";
  fs::create_directories(game);
  for (const bool recorded : {true, false}) {
    // Both passes use the same paths, so the first must leave nothing that the second would find.
    StagingLedger ledger(game / "stage-1-5", game / ".lanternoak-staging-1-5");
    fs::create_directories(game / "stage-1-5");
    ledger.note_folder(game / "stage-1-5");
    // The file is announced before it is written and noted afterwards, so a kill in between still
    // finds it in the journal.
    ledger.expect_file(game / "stage-1-5/Game.exe");
    write_file(game / "stage-1-5/Game.exe", "engine");
    ledger.note_file(game / "stage-1-5/Game.exe");
    EXPECT_TRUE(installation::is_live_staging_journal(game / ".lanternoak-staging-1-5"));
    if (recorded) {
      fs::rename(game / "stage-1-5", game / "release-1-5");
      // The ledger learns the new place after the rename and before keep, which ends the run with
      // the files left in place.
      ledger.moved_to(game / "release-1-5");
      ledger.keep();
      EXPECT_EQ(listing(game), (std::vector<std::string>{"release-1-5/", "release-1-5/Game.exe"}));
      fs::remove_all(game / "release-1-5");
    } else {
      ledger.remove_all();
      EXPECT_EQ(listing(game), std::vector<std::string>{});
    }
  }
}

}  // namespace
