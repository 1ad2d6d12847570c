#pragma once
// Start-up load of preferences-v1.json and the Core part that owns it.
#include <cstdint>
#include <filesystem>

#include "json/value.hpp"
#include "preferences/preferences_document.hpp"
#include "progress/achievement_registry.hpp"
#include "runtime/result.hpp"
#include "runtime/shared.hpp"

namespace preferences {

struct PreferencesState {
  std::filesystem::path path;
  runtime::Shared<PreferencesDocument> document;
};

// A missing file gives the default document (the disk is not touched).
// Otherwise the store's read with an 8 MiB limit (its texts pass through);
// stored times more than a day ahead of `now` are brought back to `now`; the
// document must pass validate_preferences_document; last, wishlisted games
// missing from the wishlist order are appended in game-id order (in memory
// only; the next save writes them).
Result<PreferencesState> load_preferences_document(
    std::filesystem::path path, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

}  // namespace preferences
