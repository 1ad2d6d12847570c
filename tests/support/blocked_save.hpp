#pragma once
// What keeps every save of a document failing: a folder that holds an
// entry, standing at the document's temporary name, which no save clears (a
// save clears only what it can take away without touching anything inside).
// The save's text names it.
#include <filesystem>
#include <string>

#include "documents/document_store.hpp"

namespace test_support {

// The temporary name, now blocked; std::filesystem::remove_all frees it.
inline std::filesystem::path block_saves_of(const std::filesystem::path& document) {
  const auto tmp = documents::temporary_path(document);
  std::filesystem::create_directories(tmp / "held");
  return tmp;
}

// What a save of the document fails with while block_saves_of() blocks it.
inline std::string blocked_save_text(const std::filesystem::path& document) {
  return "Could not save local data. Something is in the way at " +
         documents::temporary_path(document).string() + "; move it elsewhere.";
}

}  // namespace test_support
