#pragma once
// What keeps every save of a document failing with "Could not save local
// data.": a folder that holds an entry, standing at the document's
// temporary name, which no save clears (a save clears only what it can take
// away without touching anything inside).
#include <filesystem>

#include "documents/document_store.hpp"

namespace test_support {

// The temporary name, now blocked; std::filesystem::remove_all frees it.
inline std::filesystem::path block_saves_of(const std::filesystem::path& document) {
  const auto tmp = documents::temporary_path(document);
  std::filesystem::create_directories(tmp / "held");
  return tmp;
}

}  // namespace test_support
