#pragma once
// Taking away what installation runs that never finished left in a game
// folder: a run killed while it staged leaves its staging folder, one killed
// between the activation rename and the library write leaves a complete
// version folder that nothing records. Each such run left its journal
// (staging_ledger.hpp), which lists every file it was about to make.
//
// For each journal that no live run keeps, the run's staging folder and its
// version folder lose the listed files and then every folder left empty;
// the journal goes too. Never touched: a folder a version record names (by
// its name: its run did finish), a folder that is a link, anything a link
// leads to, and anything outside the folder itself. A file the journal does
// not list keeps its folder, and the log says so.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/local_library.hpp"

namespace installation {

struct LeftoverSweep {
  std::vector<std::filesystem::path> removed;  // folders taken away
  std::vector<std::filesystem::path> kept;     // folders that hold files of someone else
};

// The paths a journal's bytes list, each checked as an archive path (an
// absolute path, ".." and the like are dropped); a last record without its
// end, cut short by a kill, is dropped too.
std::set<std::string> staging_journal_paths(std::string_view bytes);

// One game folder. `recorded` are the version folders the library names.
LeftoverSweep remove_leftover_stagings(const std::filesystem::path& game_folder,
                                       const std::vector<std::filesystem::path>& recorded,
                                       std::FILE* log = stderr);

// Every game folder in the managed library folder `games`.
LeftoverSweep remove_leftover_stagings_in_library(const std::filesystem::path& games,
                                                  const library::LocalLibrary& library,
                                                  std::FILE* log = stderr);

// The version folders of every entry of the library, its unkept copies'
// among them.
std::vector<std::filesystem::path> recorded_version_folders(const library::LocalLibrary& library);

}  // namespace installation
