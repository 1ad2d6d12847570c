// The folders an uninstall emptied before it took them away itself go at
// the next start; a game folder that holds anything stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/load_steps.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// Every path below `root`, folders marked with a trailing "/", links with "@".
std::vector<std::string> listing(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = e.path().lexically_relative(root).generic_string();
    out.push_back(rel + (e.is_symlink() ? "@" : e.is_directory() ? "/" : ""));
  }
  std::ranges::sort(out);
  return out;
}

TEST(EmptiedGameFolders, AStartTakesAwayTheEmptyFoldersOfGamesTheLibraryNoLongerNames) {
  test_support::ScratchFolder scratch;
  const fs::path data = scratch / "data";
  const fs::path games = data / "games";
  fs::create_directories(games / "uninstalled" / "release-1-1" / "data" / "maps");
  fs::create_directories(games / "uninstalled" / "release-2-2");
  write_file(games / "saved" / "release-1-1" / "saves" / "slot.sav", "progress");
  fs::create_directories(games / "saved" / "release-1-1" / "data");
  fs::create_directories(games / "shipwright" / "release-1-1");  // the library names it
  fs::create_directories(scratch / "elsewhere" / "empty");
  fs::create_directory_symlink(scratch / "elsewhere", games / "linked");

  runtime::Core core = test_support::make_test_core(data);
  library::Entry entry;
  entry.game_id = "shipwright";
  core.library.entries.edit()["shipwright"] = entry;
  core::run_load_steps(core, 1);
  EXPECT_EQ(listing(games),
            (std::vector<std::string>{
                "linked@", "saved/", "saved/release-1-1/", "saved/release-1-1/saves/",
                "saved/release-1-1/saves/slot.sav", "shipwright/", "shipwright/release-1-1/"}));
  EXPECT_TRUE(fs::is_directory(scratch / "elsewhere" / "empty"));
}

}  // namespace
