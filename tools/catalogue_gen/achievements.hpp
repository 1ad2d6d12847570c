#pragma once
// Checks the hand-kept achievement registry (data/achievements.json) against
// what the progress engine relies on: the series of catalogue games, rules
// with exactly one test, save adapters naming a known reader and only the
// metrics that reader produces. The document is embedded as it stands.
#include "json/value.hpp"
#include "runtime/result.hpp"

namespace catalogue_gen {

// Nothing, or the first fault, named by series and key.
Status check_achievement_registry(const json::Value& registry, const json::Value& catalogue);

}  // namespace catalogue_gen
