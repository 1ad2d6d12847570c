#pragma once
// The preferences document, `preferences-v1.json`: everything the user
// decides about the library. Every key has a default; "{}" and "[]" read as
// the default document.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "preferences/activity.hpp"
#include "preferences/collection.hpp"
#include "preferences/discovery.hpp"
#include "preferences/game_preferences.hpp"
#include "preferences/settings.hpp"

namespace preferences {

inline constexpr std::uint32_t PREFERENCES_VERSION = 1;
inline constexpr std::uint64_t MAX_PREFERENCES_FILE_BYTES = 8'388'608;
inline constexpr std::size_t MAX_PREFERENCE_GAMES = 1'000;
inline constexpr std::size_t MAX_ACTIVITY_GAMES = 1'000;
inline constexpr std::size_t MAX_WISHLIST_ORDER = 1'000;

struct PreferencesDocument {
  std::uint32_t version = PREFERENCES_VERSION;
  std::map<std::string, GamePreferences> games;
  std::vector<Collection> collections;
  std::map<std::string, Activity> activity;
  Settings settings = default_settings();
  std::vector<std::string> wishlist_order;
  Discovery discovery;

  friend bool operator==(const PreferencesDocument&, const PreferencesDocument&) = default;
};

// Version 1, no games, collections or activity, the default settings, an
// empty wishlist order and the default discovery queue.
PreferencesDocument default_preferences_document();

// Version 1 and at most 1,000 games, 40 collections and 1,000 activity
// entries; else "Unsupported preferences version or size.".
Status validate_document_sizes(const PreferencesDocument& doc);

// At most 1,000 entries, none repeated, each a game id; else "Invalid
// wishlist order.".
Status validate_wishlist_order(const PreferencesDocument& doc);

// Appends every wishlisted game that the order lacks, in ascending id order
// (what loading does after the check).
void complete_wishlist_order(PreferencesDocument& doc);

// Brings every stored clock time of the document that lies more than a day
// after `now` back to `now`: a clock that ran ahead and was corrected must
// not make the document unloadable. New input keeps the one-day bound.
void clamp_stored_times(PreferencesDocument& doc, std::uint64_t now);

}  // namespace preferences

template <>
struct json::Record<preferences::PreferencesDocument> {
  using P = preferences::PreferencesDocument;
  static constexpr std::string_view name = "PreferencesDocument";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("version", &P::version), json::defaulted("games", &P::games),
      json::defaulted("collections", &P::collections), json::defaulted("activity", &P::activity),
      json::defaulted("settings", &P::settings),
      json::defaulted("wishlistOrder", &P::wishlist_order),
      json::defaulted("discovery", &P::discovery));
};
