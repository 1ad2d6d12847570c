/*
 * Adds, rewrites and deletes collections, and clears the references to a deleted one. Creating
 * runs the specific checks against the stored list before anything is cloned; updating checks only
 * the name's text and leaves the rest to the save. The collection handed back is a separate copy,
 * because the save takes the document by move, and it is returned only when the save succeeds.
 */
#include "preferences/collection_edits.hpp"

#include <algorithm>

#include "text/user_text.hpp"

namespace preferences {
namespace {

// Drops each match, not just the first: remove shifts the kept elements forward and erase cuts the
// leftover tail. The separate Value type lets a list be searched with a string_view.
template <class List, class Value>
void erase_all(List& list, const Value& value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

Result<Collection> create_manual_collection(PreferencesState& state, std::string_view name,
                                            std::string_view colour, std::uint64_t now,
                                            const json::Value& registry) {
  auto trimmed = TRY(check_new_manual_collection(state.document->collections, name, colour));
  PreferencesDocument copy = clone_preferences_document(state);
  Collection made{new_collection_id(copy.collections, now), std::move(trimmed), std::string(colour),
                  std::nullopt};
  // Copied, not moved, because `made` is still needed as the result.
  copy.collections.push_back(made);
  TRY(save_preferences_document(state, std::move(copy), now, registry));
  return made;
}

Result<Collection> update_collection(PreferencesState& state, const std::optional<std::string>& id,
                                     std::string_view name, std::string_view colour,
                                     const std::optional<CollectionRules>& rules, std::uint64_t now,
                                     const json::Value& registry) {
  PreferencesDocument copy = clone_preferences_document(state);
  // Runs before the lookup, so an unacceptable name is reported even when the id is unknown too.
  auto trimmed = TRY(text::validate_user_text(name, COLLECTION_NAME_LIMIT));
  Collection stored;
  if (!id) {
    stored = Collection{new_collection_id(copy.collections, now), std::move(trimmed),
                        std::string(colour), rules};
    copy.collections.push_back(stored);
  } else {
    auto found = std::find_if(copy.collections.begin(), copy.collections.end(),
                              [&](const Collection& c) { return c.id == *id; });
    if (found == copy.collections.end()) return fail("Collection not found.");
    found->name = std::move(trimmed);
    found->color = std::string(colour);
    found->rules = rules;
    // `found` points into the clone, which is moved away below, so the result is taken now.
    stored = clone_collection(*found);
  }
  TRY(save_preferences_document(state, std::move(copy), now, registry));
  return stored;
}

Status remove_collection(PreferencesState& state, std::string_view id, std::uint64_t now,
                         const json::Value& registry) {
  PreferencesDocument copy = clone_preferences_document(state);
  erase_all(copy.settings.home_shelves, id);
  std::erase_if(copy.collections, [&](const Collection& c) { return c.id == id; });
  // Membership is stored on the games, so each record has to be searched; skipping this would
  // leave ids that name no collection.
  for (auto& [game_id, prefs] : copy.games) erase_all(prefs.collections, id);
  return save_preferences_document(state, std::move(copy), now, registry);
}

}  // namespace preferences
