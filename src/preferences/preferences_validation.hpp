#pragma once
// The whole-document check of the preferences: run on load, before every
// save, and by the edits and backup import that write the document
// themselves. It reads only the document, the clock reading it is given, the
// embedded catalogue and the achievement registry, and changes nothing.
#include <cstdint>

#include "json/value.hpp"
#include "preferences/preferences_document.hpp"
#include "progress/achievement_registry.hpp"
#include "runtime/result.hpp"

namespace preferences {

// The discovery record against the embedded catalogue ("Bundled catalogue
// unavailable." when it cannot be read).
Status validate_discovery_preferences(const Discovery& discovery, std::uint64_t now);

// True when one of the game's archived manual achievement claims names no
// legacy achievement of its series or lies more than a day after `now`.
bool find_invalid_legacy_achievement(
    std::string_view game_id, const std::map<std::string, std::uint64_t>& achievements,
    std::uint64_t now, const json::Value& registry = progress::bundled_achievement_registry());

// True unless `name` is a local cover file name: 64 hexadecimal digits of
// either case followed by ".png".
bool is_invalid_cover_name(std::string_view name);

// The steps in order, the first failure returned: discovery; home shelves;
// version and sizes; wishlist order; display settings; collections; each
// game (claims, then the record); each activity record.
Status validate_preferences_document(
    const PreferencesDocument& doc, std::uint64_t now,
    const json::Value& registry = progress::bundled_achievement_registry());

}  // namespace preferences
