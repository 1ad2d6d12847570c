/*
 * Reads the stored library into memory at start-up, returning its entries only once the document
 * has passed its check; an absent file gives an empty library.
 */
#include "library/library_loading.hpp"

#include "documents/document_presence.hpp"
#include "documents/document_store.hpp"

namespace library {

Result<LocalLibrary> load_library_document(std::filesystem::path path) {
  if (documents::document_absent(path)) return LocalLibrary{std::move(path), {}};
  auto document =
      TRY(documents::load_local_document<LibraryDocument>(path, MAX_LIBRARY_FILE_BYTES));
  TRY(check_library_document(document));
  // Runs after the check, so only accepted entries are touched.
  for (auto& [game_id, entry] : document.entries)
    if (entry.managed) share_repeated_paths(*entry.managed);
  return LocalLibrary{std::move(path), std::move(document.entries)};
}

}  // namespace library
