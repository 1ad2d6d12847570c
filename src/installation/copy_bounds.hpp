#pragma once
// Which folders of a game the launcher may take files from on its own: the
// library file says where its copies are, and a damaged or hand-edited
// record must never lead a removal into another game's folder, into a
// version the library still keeps, or through a link to another disk.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/installed_version.hpp"

namespace installation {

// Why `root` is not a folder of the game's own: it must lie strictly inside
// `game_folder`, reached from it through no link, and the game folder must
// be no link either. None when it is one, or when nothing is there.
std::optional<std::string> outside_game_folder(const std::filesystem::path& root,
                                               const std::filesystem::path& game_folder);

// Why `root` is no folder of a copy the installation keeps no more: beyond
// the above, it must be none of the versions the installation keeps, nor
// hold one or lie in one. None when it may be one.
std::optional<std::string> copy_folder_fault(const library::ManagedInstallation& managed,
                                             const std::filesystem::path& root,
                                             const std::filesystem::path& game_folder);

// Why the launcher may not take `copy` away as the installation records
// it: beyond the above, the version a repair carried its files into must be
// one it keeps, as a file goes as a duplicate only while that version holds
// the same bytes. None when it may.
std::optional<std::string> removal_fault(const library::ManagedInstallation& managed,
                                         const library::UnkeptCopy& copy,
                                         const std::filesystem::path& game_folder);

// The start's warning of a copy set aside for `fault`: it names the folder,
// and that nothing of it was removed.
std::string set_aside_text(const library::UnkeptCopy& copy, const std::string& fault);

// Sentences one after the other, as one warning.
std::string one_warning(const std::vector<std::string>& sentences);

}  // namespace installation
