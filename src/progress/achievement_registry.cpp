#include "progress/achievement_registry.hpp"

namespace progress {

namespace {

// The registry document until the embedded data lands: no series, so no
// automatic unlock and no legacy achievement is confirmed.
constexpr std::string_view BUNDLED_REGISTRY_TEXT =
    R"({"version":2,"verification":"save-data","series":[]})";

const json::Value* member(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  for (const auto& [k, v] : json::members(object))
    if (k == key) return &v;
  return nullptr;
}

bool text_equals(const json::Value* value, std::string_view text) {
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == text;
}

}  // namespace

const json::Value& bundled_achievement_registry() {
  static const json::Value registry = json::Value::parse(BUNDLED_REGISTRY_TEXT);
  return registry;
}

const json::Value* find_registry_series(const json::Value& registry, std::string_view game_id) {
  const json::Value* series = member(registry, "series");
  if (series == nullptr || !series->is_array()) return nullptr;
  for (const auto& entry : *series)
    if (text_equals(member(entry, "gameId"), game_id)) return &entry;
  return nullptr;
}

const json::Value* find_series_entry(const json::Value& series, std::string_view key,
                                     std::string_view id) {
  const json::Value* list = member(series, key);
  if (list == nullptr || !list->is_array()) return nullptr;
  for (const auto& entry : *list)
    if (text_equals(member(entry, "id"), id)) return &entry;
  return nullptr;
}

bool series_has_progress_reader(const json::Value& series) {
  const json::Value* adapter = member(series, "adapter");
  const json::Value* achievements = member(series, "achievements");
  return adapter != nullptr && adapter->is_object() && achievements != nullptr &&
         achievements->is_array() && !achievements->empty();
}

bool registry_has_legacy_achievement(const json::Value& registry, std::string_view game_id,
                                     std::string_view achievement_id) {
  const json::Value* series = find_registry_series(registry, game_id);
  return series != nullptr &&
         find_series_entry(*series, "legacyAchievements", achievement_id) != nullptr;
}

}  // namespace progress
