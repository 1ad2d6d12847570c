#pragma once
// Making, changing and deleting collections. Each edit works on a copy of the
// stored document and ends in save_preferences_document.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "preferences/preferences_saving.hpp"

namespace preferences {

inline Collection clone_collection(const Collection& collection) {
  return collection;
}

// The name's text check (48 characters), "Give the collection a name.", "The
// collection limit is 40.", "A collection already uses that name." (ASCII
// case ignored), "Choose a collection colour."; then a manual collection with
// the trimmed name and a new id is added and the document saved.
Result<Collection> create_manual_collection(
    PreferencesState& state, std::string_view name, std::string_view colour, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

// Without an id: adds a collection (smart when rules are given). With one:
// replaces the name, colour and rules of that collection ("Collection not
// found." when none has it; no rules make it manual). Only the name's text
// check runs here; an empty or repeated name, a bad colour or bad rules and a
// 41st collection are refused by the whole-document check.
Result<Collection> update_collection(
    PreferencesState& state, const std::optional<std::string>& id, std::string_view name,
    std::string_view colour, const std::optional<CollectionRules>& rules, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

// Takes the collection out of the home shelves, the collection list and every
// game's collections. An id that names no collection still saves the
// (unchanged) document.
Status remove_collection(PreferencesState& state, std::string_view id, std::uint64_t now,
                         const json::Value& registry = progress::bundled_achievement_registry());

}  // namespace preferences
