/*
 * Stores an edited document in three stages, check, file, memory, each reached only if the one
 * before succeeded.
 */
#include "preferences/preferences_saving.hpp"

#include "documents/document_store.hpp"
#include "preferences/preferences_validation.hpp"

namespace preferences {

Status save_preferences_document(PreferencesState& state, PreferencesDocument document,
                                 std::uint64_t now, const json::Value& registry) {
  TRY(validate_preferences_document(document, now, registry));
  // Obtained before the write, so that after it only the commit is left.
  auto room = state.document.reserve();
  TRY(documents::save_local_document(state.path, document, MAX_PREFERENCES_FILE_BYTES));
  state.document.commit(std::move(room), std::move(document));
  return {};
}

}  // namespace preferences
