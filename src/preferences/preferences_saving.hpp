#pragma once
// Every change of the preferences ends here: check the whole document, write
// it through the document store, and only then replace the Core's copy.
#include <cstdint>

#include "preferences/preferences_loading.hpp"
#include "runtime/result.hpp"

namespace preferences {

// The failure of the check or of the write leaves the state and the file as
// they were.
Status save_preferences_document(PreferencesState& state, PreferencesDocument document,
                                 std::uint64_t now,
                                 const json::Value& registry =
                                     progress::bundled_achievement_registry());

}  // namespace preferences
