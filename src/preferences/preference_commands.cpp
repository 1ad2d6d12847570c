// The synchronous commands that edit the preferences document: settings,
// wishlist order, collections, the discovery queue and its filters, one
// game's preferences and bulk edits. Each holds the Core lock for its whole
// run, the file write included, and changes the document only through a
// saved copy.
#include "catalogue/ensure_known_game.hpp"
#include "commands/command_registry.hpp"
#include "commands/core_state.hpp"
#include "core/core.hpp"
#include "core/library_games.hpp"
#include "documents/unix_millis.hpp"
#include "platform/local_time.hpp"
#include "preferences/bulk_library_edit.hpp"
#include "preferences/collection_edits.hpp"
#include "preferences/discovery_queue.hpp"
#include "preferences/game_preference_edits.hpp"
#include "preferences/preferences_validation.hpp"
#include "preferences/registration.hpp"
#include "runtime/store.hpp"

namespace {

using preferences::CollectionRules;
using preferences::GamePreferences;
using preferences::Settings;

// Swaps the settings in a copy while games, collections and the other parts pass through
// unchanged. The copy is taken under the lock, so no other command that takes it can save between
// this read and the write.
Status save_settings(const commands::SharedCore& store, Settings value) {
  // The guard lives until the function returns; if the lock cannot be had, TRY returns the error
  // before anything is read.
  auto core = TRY(store->lock());
  auto& state = core->preferences;
  auto copy = preferences::clone_preferences_document(state);
  copy.settings = std::move(value);  // whole: nothing is kept from the old settings
  return preferences::save_preferences_document(state, std::move(copy),
                                                documents::now_unix_millis());
}

// An unknown game fails before the rank is looked at. As the whole effective order gets stored,
// wishlisted games that had no stored place receive one too.
Status rank_wishlist(const commands::SharedCore& store, const std::string& game_id,
                     std::uint64_t rank) {
  auto core = TRY(store->lock());
  TRY(catalogue::ensure_known_game(*core, game_id));
  return preferences::set_wishlist_rank(core->preferences, game_id, rank,
                                        documents::now_unix_millis());
}

// The caller has to supply the earlier time of addition, because clearing the flag through
// update_game_preferences sets the stored one to 0. That time is compared with the clock read
// here.
Status restore_wishlist(const commands::SharedCore& store, const std::string& game_id,
                        std::uint64_t rank, std::uint64_t added_at) {
  auto core = TRY(store->lock());
  TRY(catalogue::ensure_known_game(*core, game_id));
  return preferences::restore_wishlist_entry(core->preferences, game_id, rank, added_at,
                                             documents::now_unix_millis());
}

// Gathers what the queue depends on, lets apply_discovery_action build the changed document, then
// saves it. An action that is refused returns through TRY, before the save.
Status discovery_action(const commands::SharedCore& store, const std::string& action) {
  auto core = TRY(store->lock());
  // Taken from the same locked core as the preferences, so candidates are judged against a library
  // that cannot change meanwhile.
  const preferences::LibraryIds library_ids = core::library_game_ids(*core);
  // One reading serves the action and the save, so both judge times against the same moment.
  const auto now = documents::now_unix_millis();
  // The user's local day, not the UTC one: it goes into the seed that breaks ties between equal
  // scores, so the change of day follows the user's midnight.
  const auto today =
      platform::local_now(platform::system_clock(), platform::local_time_zone()).date;
  auto& state = core->preferences;
  auto changed =
      TRY(preferences::apply_discovery_action(state.document, library_ids, action, now, today));
  return preferences::save_preferences_document(state, std::move(changed), now);
}

// Replaces the four filters and leaves the other fields of the discovery record, such as its start
// time, as they were copied.
Status save_discovery_preferences(const commands::SharedCore& store, bool include_development,
                                  bool managed_only, const std::string& platform,
                                  const std::vector<std::string>& excluded_genres) {
  auto core = TRY(store->lock());
  auto& state = core->preferences;
  auto copy = preferences::clone_preferences_document(state);
  // Refers into the copy, so the assignments do not touch the stored document. It must not be used
  // after the copy has been moved into the save.
  auto& d = copy.discovery;
  d.include_development = include_development;
  d.managed_only = managed_only;
  d.platform = platform;
  d.excluded_genres = excluded_genres;
  const auto now = documents::now_unix_millis();
  // Runs with the new filters in place and covers the whole discovery record; a failure returns
  // before the save.
  TRY(preferences::validate_discovery_preferences(d, now));
  return preferences::save_preferences_document(state, std::move(copy), now);
}

// The result carries the new collection back, including the id, which the caller did not supply.
Result<preferences::Collection> create_collection(const commands::SharedCore& store,
                                                  const std::string& name,
                                                  const std::string& color) {
  auto core = TRY(store->lock());
  return preferences::create_manual_collection(core->preferences, name, color,
                                               documents::now_unix_millis());
}

// `id` and `rules` stay optional all the way to update_collection, which decides what their
// absence means; no default is filled in here.
Result<preferences::Collection> save_collection(const commands::SharedCore& store,
                                                const std::optional<std::string>& id,
                                                const std::string& name, const std::string& color,
                                                const std::optional<CollectionRules>& rules) {
  auto core = TRY(store->lock());
  return preferences::update_collection(core->preferences, id, name, color, rules,
                                        documents::now_unix_millis());
}

Status delete_collection(const commands::SharedCore& store, const std::string& id) {
  auto core = TRY(store->lock());
  return preferences::remove_collection(core->preferences, id, documents::now_unix_millis());
}

// update_game_preferences stores the record it is given, claims included, so the stored claims
// have to be put into `value` before that call. The wishlist time needs no such care, since that
// function sets it itself.
Status set_game_preferences(const commands::SharedCore& store, const std::string& game_id,
                            GamePreferences value) {
  auto core = TRY(store->lock());
  TRY(catalogue::ensure_known_game(*core, game_id));
  auto& state = core->preferences;
  // The page cannot change the archived achievement claims through this path.
  const auto stored = state.document->games.find(game_id);
  // A game without a record gets an empty map, so claims sent for it are dropped. The map is
  // copied, which leaves the stored record intact until the save.
  value.achievements = stored == state.document->games.end()
                           ? std::map<std::string, std::uint64_t>{}
                           : stored->second.achievements;
  return preferences::update_game_preferences(state, game_id, std::move(value),
                                              documents::now_unix_millis());
}

Result<std::uint64_t> bulk_library_edit(const commands::SharedCore& store,
                                        const std::vector<std::string>& ids,
                                        const std::string& action, const std::string& value) {
  auto core = TRY(store->lock());
  // Every id has to pass before the edit starts: with a, b and an unknown x, neither a nor b is
  // changed. An empty list passes the loop and goes on to the edit.
  for (const auto& id : ids) TRY(catalogue::ensure_known_game(*core, id));
  return preferences::apply_bulk_library_edit(core->preferences, ids, action, value,
                                              documents::now_unix_millis());
}

}  // namespace

namespace preferences {

// Ties each command name to its function. The entries of a parameter list follow the function's
// own parameters in order and type, the store first, so adding or moving a parameter there means
// changing the list here as well.
void register_preference_commands(runtime::Registry& registry) {
  registry.add<commands::Commands>(commands::sync_command(
      "save_settings", commands::params(commands::store, commands::record<Settings>("value")),
      &save_settings));
  registry.add<commands::Commands>(commands::sync_command(
      "rank_wishlist",
      commands::params(commands::store, commands::text("gameId"), commands::u64("rank")),
      &rank_wishlist));
  // `rank` and `addedAt` have the same type, so swapping them would still fit the function's
  // signature; their order alone keeps them apart.
  registry.add<commands::Commands>(
      commands::sync_command("restore_wishlist",
                             commands::params(commands::store, commands::text("gameId"),
                                              commands::u64("rank"), commands::u64("addedAt")),
                             &restore_wishlist));
  registry.add<commands::Commands>(commands::sync_command(
      "discovery_action", commands::params(commands::store, commands::text("action")),
      &discovery_action));
  // The two booleans stand side by side and must stay in the function's order, development first.
  registry.add<commands::Commands>(commands::sync_command(
      "save_discovery_preferences",
      commands::params(commands::store, commands::boolean("includeDevelopment"),
                       commands::boolean("managedOnly"), commands::text("platform"),
                       commands::text_list("excludedGenres")),
      &save_discovery_preferences));
  registry.add<commands::Commands>(commands::sync_command(
      "create_collection",
      commands::params(commands::store, commands::text("name"), commands::text("color")),
      &create_collection));
  // The optional entries match the std::optional parameters of save_collection; name and color are
  // plain texts.
  registry.add<commands::Commands>(commands::sync_command(
      "save_collection",
      commands::params(commands::store, commands::opt_text("id"), commands::text("name"),
                       commands::text("color"), commands::opt_record<CollectionRules>("rules")),
      &save_collection));
  registry.add<commands::Commands>(commands::sync_command(
      "delete_collection", commands::params(commands::store, commands::text("id")),
      &delete_collection));
  registry.add<commands::Commands>(
      commands::sync_command("set_game_preferences",
                             commands::params(commands::store, commands::text("gameId"),
                                              commands::record<GamePreferences>("value")),
                             &set_game_preferences));
  // `value` is a plain text here, whereas under the same key set_game_preferences takes a whole
  // record.
  registry.add<commands::Commands>(
      commands::sync_command("bulk_library_edit",
                             commands::params(commands::store, commands::text_list("ids"),
                                              commands::text("action"), commands::text("value")),
                             &bulk_library_edit));
}

}  // namespace preferences
