// The synchronous commands that edit the preferences document: settings,
// wishlist order, collections, the discovery queue and its filters, one
// game's preferences and bulk edits. Each holds the Core lock for its whole
// run, the file write included, and changes the document only through a
// saved copy.
#include "app/command_helpers.hpp"
#include "app/command_registry.hpp"
#include "app/core_state.hpp"
#include "app/ensure_known_game.hpp"
#include "platform/local_time.hpp"
#include "preferences/bulk_library_edit.hpp"
#include "preferences/collection_edits.hpp"
#include "preferences/discovery_queue.hpp"
#include "preferences/game_preference_edits.hpp"
#include "preferences/preferences_validation.hpp"
#include "runtime/core.hpp"

namespace {

using preferences::CollectionRules;
using preferences::GamePreferences;
using preferences::Settings;

Status save_settings(const app::SharedCore& store, Settings value) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  auto& state = (*core)->preferences;
  auto copy = preferences::clone_preferences_document(state);
  copy.settings = std::move(value);  // whole: nothing is kept from the old settings
  return preferences::save_preferences_document(state, std::move(copy), app::now_unix_millis());
}

Status rank_wishlist(const app::SharedCore& store, const std::string& game_id, std::uint64_t rank) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  if (auto known = app::ensure_known_game(**core, game_id); !known) return known;
  return preferences::set_wishlist_rank((*core)->preferences, game_id, rank,
                                        app::now_unix_millis());
}

Status restore_wishlist(const app::SharedCore& store, const std::string& game_id,
                        std::uint64_t rank, std::uint64_t added_at) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  if (auto known = app::ensure_known_game(**core, game_id); !known) return known;
  return preferences::restore_wishlist_entry((*core)->preferences, game_id, rank, added_at,
                                             app::now_unix_millis());
}

Status discovery_action(const app::SharedCore& store, const std::string& action) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  preferences::LibraryIds library_ids;
  for (const auto& [id, entry] : (*core)->library.entries) library_ids.insert(id);
  const auto now = app::now_unix_millis();
  const auto today =
      platform::local_now(platform::system_clock(), platform::local_time_zone()).date;
  auto& state = (*core)->preferences;
  auto changed =
      preferences::apply_discovery_action(state.document, library_ids, action, now, today);
  if (!changed) return fail(std::move(changed.error()));
  return preferences::save_preferences_document(state, std::move(*changed), now);
}

Status save_discovery_preferences(const app::SharedCore& store, bool include_development,
                                  bool managed_only, const std::string& platform,
                                  const std::vector<std::string>& excluded_genres) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  auto& state = (*core)->preferences;
  auto copy = preferences::clone_preferences_document(state);
  auto& d = copy.discovery;
  d.include_development = include_development;
  d.managed_only = managed_only;
  d.platform = platform;
  d.excluded_genres = excluded_genres;
  const auto now = app::now_unix_millis();
  if (auto valid = preferences::validate_discovery_preferences(d, now); !valid) return valid;
  return preferences::save_preferences_document(state, std::move(copy), now);
}

Result<preferences::Collection> create_collection(const app::SharedCore& store,
                                                  const std::string& name,
                                                  const std::string& color) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  return preferences::create_manual_collection((*core)->preferences, name, color,
                                               app::now_unix_millis());
}

Result<preferences::Collection> save_collection(const app::SharedCore& store,
                                                const std::optional<std::string>& id,
                                                const std::string& name, const std::string& color,
                                                const std::optional<CollectionRules>& rules) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  return preferences::update_collection((*core)->preferences, id, name, color, rules,
                                        app::now_unix_millis());
}

Status delete_collection(const app::SharedCore& store, const std::string& id) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  return preferences::remove_collection((*core)->preferences, id, app::now_unix_millis());
}

Status set_game_preferences(const app::SharedCore& store, const std::string& game_id,
                            GamePreferences value) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  if (auto known = app::ensure_known_game(**core, game_id); !known) return known;
  auto& state = (*core)->preferences;
  // The page cannot change the archived achievement claims through this path.
  const auto stored = state.document.games.find(game_id);
  value.achievements = stored == state.document.games.end() ? std::map<std::string, std::uint64_t>{}
                                                            : stored->second.achievements;
  return preferences::update_game_preferences(state, game_id, std::move(value),
                                              app::now_unix_millis());
}

Result<std::uint64_t> bulk_library_edit(const app::SharedCore& store,
                                        const std::vector<std::string>& ids,
                                        const std::string& action, const std::string& value) {
  auto core = store->lock();
  if (!core) return app::library_busy_error();
  for (const auto& id : ids)
    if (auto known = app::ensure_known_game(**core, id); !known) return fail(known.error());
  return preferences::apply_bulk_library_edit((*core)->preferences, ids, action, value,
                                              app::now_unix_millis());
}

const app::CommandRegistration settings{app::sync_command(
    "save_settings", app::params(app::store, app::record<Settings>("value")), &save_settings)};
const app::CommandRegistration rank{app::sync_command(
    "rank_wishlist", app::params(app::store, app::text("gameId"), app::u64("rank")),
    &rank_wishlist)};
const app::CommandRegistration restore{app::sync_command(
    "restore_wishlist",
    app::params(app::store, app::text("gameId"), app::u64("rank"), app::u64("addedAt")),
    &restore_wishlist)};
const app::CommandRegistration discovery{app::sync_command(
    "discovery_action", app::params(app::store, app::text("action")), &discovery_action)};
const app::CommandRegistration discovery_filters{app::sync_command(
    "save_discovery_preferences",
    app::params(app::store, app::boolean("includeDevelopment"), app::boolean("managedOnly"),
                app::text("platform"), app::text_list("excludedGenres")),
    &save_discovery_preferences)};
const app::CommandRegistration create{app::sync_command(
    "create_collection", app::params(app::store, app::text("name"), app::text("color")),
    &create_collection)};
const app::CommandRegistration save{
    app::sync_command("save_collection",
                      app::params(app::store, app::opt_text("id"), app::text("name"),
                                  app::text("color"), app::opt_record<CollectionRules>("rules")),
                      &save_collection)};
const app::CommandRegistration remove{app::sync_command(
    "delete_collection", app::params(app::store, app::text("id")), &delete_collection)};
const app::CommandRegistration game_preferences{app::sync_command(
    "set_game_preferences",
    app::params(app::store, app::text("gameId"), app::record<GamePreferences>("value")),
    &set_game_preferences)};
const app::CommandRegistration bulk{app::sync_command(
    "bulk_library_edit",
    app::params(app::store, app::text_list("ids"), app::text("action"), app::text("value")),
    &bulk_library_edit)};

}  // namespace
