#pragma once
// Taking away the folders of versions the library keeps no more
// (library::UnkeptCopy). A copy being removed loses its unchanged engine
// files and, when a repair carried its files into the repaired version, each
// file that the repaired version holds at the same place with the very same
// bytes; folders left empty go, the copy's own among them. Whatever else it
// holds stays: changed engine files, names in other letters, the user's
// files, links, the launcher's own files. The removals are flushed, what
// stays is listed, and only then does the library learn of it: a copy with
// nothing left loses its record, any other keeps one that names what it
// holds. Until then its record says it is being removed, so a quit or a kill
// at any point leaves a record that names every file of the folder, and the
// next start finishes the removal. Where and when a removal runs, and what
// waits for it: copy_removal.hpp.
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.hpp"
#include "library/installed_version.hpp"
#include "library/library_entries.hpp"

namespace installation {

// The entry's copies being removed: those the launcher may take away from
// the game's folder `game_folder`, and a sentence for each other one
// (removal_fault), which is set aside: it stays as recorded, still being
// removed, and nothing of it is touched.
struct CopiesBeingRemoved {
  std::vector<library::UnkeptCopy> taken;
  std::vector<std::string> set_aside;
};
CopiesBeingRemoved copies_being_removed(const library::ManagedInstallation& managed,
                                        const std::filesystem::path& game_folder);

// Takes away the copies' files as above, in the managed library folder
// `games`, and flushes the removals; each outcome is the copy as it now
// stands. A copy outside `games`, or a link, is never touched: it is settled
// as it is, still named. When the removals cannot be flushed every copy
// stays as it was, still being removed.
std::vector<library::SettledCopy> take_away_copies(const std::vector<library::UnkeptCopy>& copies,
                                                   const std::filesystem::path& games);

// At start: each settled copy in its game's folder as that folder now
// stands, its other files counted anew; a copy whose folder is gone, or
// holds nothing but empty folders (they go), is no longer named. A copy
// whose folder it may not be (copy_folder_fault) stays as recorded.
void recheck_settled_copies(runtime::Core& core);

}  // namespace installation
