#pragma once
// Look-ups in the achievement registry: the document that lists, per game,
// the automatic achievements, the retired manual (legacy) achievements and
// the save adapter. The core reads it as a generic JSON value: a missing key
// reads as absent and a value of the wrong type counts as absent.
#include <string_view>

#include "json/value.hpp"

namespace progress {

// The member `key` of an object, or null (also when `object` is none).
const json::Value* registry_member(const json::Value& object, std::string_view key);

// The registry compiled into the program, parsed once on first use.
const json::Value& bundled_achievement_registry();

// The first series of `registry` whose `gameId` is a text equal to the id,
// or null.
const json::Value* find_registry_series(const json::Value& registry, std::string_view game_id);

// The first entry of `series`' list `key` ("achievements" or
// "legacyAchievements") whose `id` is a text equal to `id`, or null.
const json::Value* find_series_entry(const json::Value& series, std::string_view key,
                                     std::string_view id);

// True when the series has an `adapter` object and a non-empty
// `achievements` list: the game has a reviewed automatic progress reader.
bool series_has_progress_reader(const json::Value& series);

// True when the game's series lists `achievement_id` among its legacy
// achievements; false also when the game has no series.
bool registry_has_legacy_achievement(const json::Value& registry, std::string_view game_id,
                                     std::string_view achievement_id);

}  // namespace progress
