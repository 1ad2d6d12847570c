#pragma once
// The Core's library part: where library-v1.json lives and its entries.
#include <filesystem>

#include "library/library_document.hpp"
#include "runtime/shared.hpp"

namespace library {

struct LocalLibrary {
  std::filesystem::path path;
  runtime::Shared<Entries> entries;  // at most MAX_LIBRARY_ENTRIES, in game-id order
};

}  // namespace library
