#pragma once
// The achievement rules over reader profiles: which profiles count for the
// game, how far each achievement has come, and whether it holds. A rule names
// a metric and tests it with `gte` (at least n) or `allBits` (every bit of a
// non-zero mask set); a test that is not a non-negative integer is absent.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "progress/readers/save_reader.hpp"

namespace progress {

// The value when it is a non-negative JSON integer.
std::optional<std::uint64_t> non_negative_integer(const json::Value* value);

// With the adapter's `gameVersion` a non-negative integer, only the profiles
// whose `gameVersion` metric equals it (profiles without it are dropped);
// otherwise all of them. Order is kept.
std::vector<ProgressProfile> filter_profiles_by_game_version(std::vector<ProgressProfile> profiles,
                                                             const json::Value& adapter);

// How far one metric value brings the achievement: the value itself, or the
// number of the rule's `allBits` that are set in it.
std::uint64_t goal_value(const json::Value& achievement, std::uint64_t value);

// The largest of `start` and the goal values of the profiles holding `metric`.
std::uint64_t best_goal_progress(std::span<const ProgressProfile> profiles, std::string_view metric,
                                 const json::Value& achievement, std::uint64_t start);

// The rule holds for the value: `gte` when it is given (`allBits` then is not
// looked at), else a non-zero `allBits` all set, else never.
bool rule_holds(const json::Value& rule, std::uint64_t value);

}  // namespace progress
