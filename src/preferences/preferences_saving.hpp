#pragma once
// Every change of the preferences ends here: check the whole document, write
// it through the document store, and only then replace the Core's copy.
#include <cstdint>

#include "preferences/preferences_loading.hpp"
#include "runtime/result.hpp"

namespace preferences {

// A full copy of the stored document: every edit changes a copy and hands it
// to save_preferences_document, so a refused edit leaves nothing behind.
inline PreferencesDocument clone_preferences_document(const PreferencesState& state) {
  return state.document;
}

// The failure of the check or of the write leaves the state and the file as
// they were; once written, the document is the state's, committed
// (runtime::Shared::commit), whatever its holder of the Core meets later.
Status save_preferences_document(
    PreferencesState& state, PreferencesDocument document, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

}  // namespace preferences
