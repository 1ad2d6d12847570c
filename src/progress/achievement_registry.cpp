/*
 * Searches a generic JSON registry by key and id, entry by entry, and hands back pointers into the
 * document rather than copies. The look-ups rest on one member search that gives null for anything
 * but an object, so malformed data ends a search as "not found". A returned pointer is good only
 * while the registry it came from lives unchanged.
 */
#include "progress/achievement_registry.hpp"

#include <string>

#include "json/reader.hpp"
#include "progress/bundled_achievement_registry.hpp"
#include "runtime/invariant.hpp"

namespace progress {

namespace {

// The type is tested before the text is read, since `get_ref` needs a string. An entry whose id is
// the number 7 therefore does not match the text "7"; it is passed over and the search goes on.
bool text_equals(const json::Value* value, std::string_view text) {
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == text;
}

}  // namespace

const json::Value* registry_member(const json::Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  for (const auto& [k, v] : json::members(object))
    if (k == key) return &v;
  return nullptr;
}

const json::Value& bundled_achievement_registry() {
  // The first caller parses; concurrent first callers wait for it.
  static const json::Value registry = [] {
    auto parsed = json::parse(BUNDLED_ACHIEVEMENT_REGISTRY_TEXT);
    // The next line dereferences `parsed`, so this call must not return.
    if (!parsed) runtime::fatal("Bundled achievement registry is not valid: " + parsed.error());
    return std::move(*parsed);
  }();
  return registry;
}

const json::Value* find_registry_series(const json::Value& registry, std::string_view game_id) {
  const json::Value* series = registry_member(registry, "series");
  if (series == nullptr || !series->is_array()) return nullptr;
  for (const auto& entry : *series)
    if (text_equals(registry_member(entry, "gameId"), game_id)) return &entry;
  return nullptr;
}

const json::Value* find_series_entry(const json::Value& series, std::string_view key,
                                     std::string_view id) {
  const json::Value* list = registry_member(series, key);
  if (list == nullptr || !list->is_array()) return nullptr;
  for (const auto& entry : *list)
    if (text_equals(registry_member(entry, "id"), id)) return &entry;
  return nullptr;
}

bool series_has_progress_reader(const json::Value& series) {
  const json::Value* adapter = registry_member(series, "adapter");
  const json::Value* achievements = registry_member(series, "achievements");
  // An adapter alone is not enough: with an empty `achievements` list there is nothing to read
  // progress for.
  return adapter != nullptr && adapter->is_object() && achievements != nullptr &&
         achievements->is_array() && !achievements->empty();
}

bool registry_has_legacy_achievement(const json::Value& registry, std::string_view game_id,
                                     std::string_view achievement_id) {
  // A game without a series stops at the null test, which must come before the dereference.
  const json::Value* series = find_registry_series(registry, game_id);
  return series != nullptr &&
         find_series_entry(*series, "legacyAchievements", achievement_id) != nullptr;
}

}  // namespace progress
