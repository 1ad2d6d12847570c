#pragma once
// The bounded walk of a game's save roots: files whose names match the save
// adapter's patterns, at most two folders below a root, within an entry
// budget per root and a match limit per game. The scan only lists folders
// and reads metadata; whatever cannot be read is left out, so it never fails.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.hpp"

namespace progress {

inline constexpr std::size_t MAX_SCAN_DEPTH = 3;  // the root is depth 0
inline constexpr std::uint64_t MAX_SCAN_ENTRIES_PER_ROOT = 1'024;
inline constexpr std::size_t MAX_SAVE_MATCHES = 64;  // per game, all roots together

// Matched save files of one game, ordered component by component, unique.
using MatchedFiles = std::set<std::filesystem::path>;

// The name matches the pattern, both with ASCII letters folded: a pattern
// without "*" is the whole name; otherwise the name begins with the part
// before the first "*" and ends with the part after it (tested apart, so
// "*.sav" matches ".sav"; a later "*" is an ordinary character).
bool matches_save_pattern(std::string_view name, std::string_view pattern);

// Adds the matching files under `folder` to `found`. Call with depth 0 and a
// counter of 0 for each root; the counter is the root's entry budget, shared
// with the subfolders. Links are never entered or added, nor are folders
// whose names begin with "." or are "~romhacks", "backups" or "mods".
void scan_save_folder(const platform::FileSystem& files, const std::filesystem::path& folder,
                      const std::vector<std::string>& patterns, MatchedFiles& found,
                      std::size_t depth, std::uint64_t& visited);

}  // namespace progress
