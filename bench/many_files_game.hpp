#pragma once
// A managed game of many small files, as a large game's updates leave it:
// the current version and two kept ones, each with the same `files` paths
// and digests of their own.
#include <cstddef>

#include "library/library_document.hpp"

namespace bench {

inline constexpr std::size_t MANY_FILES = 40'000;

// The entry of game id "openmw"; with `files` 0 its versions list no files
// but keep their sizes, so the page sees the same entry either way.
library::Entry many_files_game(std::size_t files);

}  // namespace bench
