/*
 * Judges the metric values of save profiles against the registry's rules. A pass first drops
 * profiles of another game version, then takes the best goal value for the status and tries the
 * remaining profiles with rule_holds until one earns the unlock. Rule numbers are read through
 * non_negative_integer, so a malformed one acts like an absent one.
 */
#include "progress/progress_rules.hpp"

#include <bit>

#include "progress/achievement_registry.hpp"

namespace progress {

std::optional<std::uint64_t> non_negative_integer(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  // Tested first so that values above the signed 64-bit range are kept, not read through int64_t.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  return std::nullopt;
}

std::vector<ProgressProfile> filter_profiles_by_game_version(std::vector<ProgressProfile> profiles,
                                                             const json::Value& adapter) {
  const auto wanted = non_negative_integer(registry_member(adapter, "gameVersion"));
  if (!wanted) return profiles;
  std::erase_if(profiles, [&](const ProgressProfile& profile) {
    const auto it = profile.find("gameVersion");
    return it == profile.end() || it->second != *wanted;
  });
  return profiles;
}

// With `allBits` 14 (binary 1110) and value 7 (0111) the common bits are 0110, so the result is 2;
// without `allBits` it is 7.
std::uint64_t goal_value(const json::Value& achievement, std::uint64_t value) {
  const json::Value* rule = registry_member(achievement, "rule");
  if (rule == nullptr) return value;
  if (const auto mask = non_negative_integer(registry_member(*rule, "allBits")))
    return static_cast<std::uint64_t>(std::popcount(value & *mask));
  return value;
}

std::uint64_t best_goal_progress(std::span<const ProgressProfile> profiles, std::string_view metric,
                                 const json::Value& achievement, std::uint64_t start) {
  std::uint64_t best = start;
  for (const auto& profile : profiles)
    if (const auto it = profile.find(std::string(metric)); it != profile.end())
      best = std::max(best, goal_value(achievement, it->second));
  return best;
}

bool rule_holds(const json::Value& rule, std::uint64_t value) {
  if (const auto at_least = non_negative_integer(registry_member(rule, "gte")))
    return value >= *at_least;
  // A zero mask must be refused outright: value & 0 equals 0, so the rule would hold for every
  // value.
  if (const auto mask = non_negative_integer(registry_member(rule, "allBits")))
    return *mask != 0 && (value & *mask) == *mask;
  return false;
}

}  // namespace progress
