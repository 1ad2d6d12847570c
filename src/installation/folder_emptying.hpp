#pragma once
// Taking away a tree of folders the launcher made, file by listed file:
// what the tree holds besides (a file nobody listed, a link) stays, and so
// does every folder on the way to it.
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace installation {

// The names in the open folder `fd` but "." and "..", read through a
// duplicate of it; nothing when it cannot be read.
std::optional<std::vector<std::string>> names_in_folder(int fd);

// Empties the open folder `fd` (at `prefix` below the folder the walk began
// in, "" for that one) of the listed files and of the folders that become
// empty; true when it is empty. Entries are looked at without following
// links, and a link is never removed. With nothing listed only empty
// folders go.
bool empty_folder(int fd, const std::string& prefix, const std::set<std::string>& listed);

// Takes away the empty folders below the folder `root` (no link) and then
// `root` itself when nothing else is left in it; true when it went.
bool remove_if_emptied(const std::filesystem::path& root);

}  // namespace installation
