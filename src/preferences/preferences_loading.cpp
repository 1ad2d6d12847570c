/*
 * Builds the start-up state from the defaults or the stored file, both passing the same check and
 * wishlist completion.
 */
#include "preferences/preferences_loading.hpp"

#include "documents/document_presence.hpp"
#include "documents/document_store.hpp"
#include "preferences/preferences_validation.hpp"

namespace preferences {

Result<PreferencesState> load_preferences_document(std::filesystem::path path, std::uint64_t now,
                                                   const json::Value& registry) {
  PreferencesDocument document = default_preferences_document();
  if (!documents::document_absent(path)) {
    auto read =
        TRY(documents::load_local_document<PreferencesDocument>(path, MAX_PREFERENCES_FILE_BYTES));
    document = std::move(read);
    // Runs before the check, which refuses times too far ahead; a file stamped under a clock since
    // set back would otherwise fail to load.
    clamp_stored_times(document, now);
  }
  TRY(validate_preferences_document(document, now, registry));
  complete_wishlist_order(document);
  return PreferencesState{std::move(path), std::move(document)};
}

}  // namespace preferences
