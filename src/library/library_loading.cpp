#include "library/library_loading.hpp"

#include "runtime/document_presence.hpp"
#include "runtime/document_store.hpp"

namespace library {

Result<LocalLibrary> load_library_document(std::filesystem::path path) {
  if (runtime::document_absent(path)) return LocalLibrary{std::move(path), {}};
  auto document = runtime::load_local_document<LibraryDocument>(path, MAX_LIBRARY_FILE_BYTES);
  if (!document) return fail(std::move(document.error()));
  if (auto checked = check_library_document(*document); !checked)
    return fail(std::move(checked.error()));
  return LocalLibrary{std::move(path), std::move(document->entries)};
}

}  // namespace library
