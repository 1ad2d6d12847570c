#pragma once
// Collections: shelves of games that the user makes. A manual collection has
// no rules (its members name it in their game preferences); a smart one
// carries CollectionRules, which the page evaluates.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.hpp"
#include "runtime/result.hpp"

namespace preferences {

inline constexpr std::size_t MAX_COLLECTIONS = 40;
inline constexpr std::size_t COLLECTION_NAME_LIMIT = 48;
inline constexpr std::size_t RULE_TEXT_LIMIT = 80;  // platform and kind
inline constexpr std::size_t RULE_TAG_LIMIT = 24;

// The colours of a collection's marker (`CollectionColour`).
inline constexpr std::array<std::string_view, 5> COLLECTION_COLOURS = {"mint", "blue", "rose",
                                                                       "amber", "violet"};

struct CollectionRules {
  bool installed = false;
  bool favorite = false;
  bool unplayed = false;
  std::string platform;
  std::string kind;
  std::string backlog;
  std::string tag;

  friend bool operator==(const CollectionRules&, const CollectionRules&) = default;
};

struct Collection {
  std::string id;
  std::string name;
  std::string color;
  std::optional<CollectionRules> rules;  // none: a manual collection

  friend bool operator==(const Collection&, const Collection&) = default;
};

bool is_collection_colour(std::string_view text);

// "collection-" and the time in ms, counted up by one while an existing
// collection already has that id.
std::string new_collection_id(const std::vector<Collection>& existing, std::uint64_t now_ms);

// Names equal once both are lower-cased by full Unicode rules.
bool names_clash(std::string_view a, std::string_view b);

// Names equal when only ASCII letters are compared without case.
bool names_clash_ascii(std::string_view a, std::string_view b);

// Platform and kind valid user texts of at most 80 characters and the tag of
// at most 24 (as given, not trimmed); backlog empty or a backlog state, else
// "Unknown smart collection backlog."; at least one rule set, else
// "Choose at least one smart collection rule.".
Status validate_collection_rules(const CollectionRules& rules);

// Every collection of a document, in list order: its rules, an id of the game
// id form not used before, the name (a valid user text of at most 48
// characters, whose own failure is returned; not blank; not equal to an
// earlier name after full lower-casing) and the colour. Other failures read
// "Invalid collection in local data.". The count is checked with the
// document's sizes, not here.
Status validate_collections(const std::vector<Collection>& collections);

// The checks of making a manual collection by name and colour, before the
// whole document is checked, in this order: the name's text check (at most 48
// characters before trimming), "Give the collection a name.", "The collection
// limit is 40.", "A collection already uses that name." (ASCII case ignored),
// "Choose a collection colour.". Gives the trimmed name.
Result<std::string> check_new_manual_collection(const std::vector<Collection>& existing,
                                                std::string_view name, std::string_view colour);

}  // namespace preferences

template <>
struct json::Record<preferences::CollectionRules> {
  using R = preferences::CollectionRules;
  static constexpr std::string_view name = "CollectionRules";
  static constexpr auto fields = std::make_tuple(
      json::defaulted("installed", &R::installed), json::defaulted("favorite", &R::favorite),
      json::defaulted("unplayed", &R::unplayed), json::defaulted("platform", &R::platform),
      json::defaulted("kind", &R::kind), json::defaulted("backlog", &R::backlog),
      json::defaulted("tag", &R::tag));
};

template <>
struct json::Record<preferences::Collection> {
  using C = preferences::Collection;
  static constexpr std::string_view name = "Collection";
  static constexpr auto fields =
      std::make_tuple(json::required("id", &C::id), json::required("name", &C::name),
                      json::required("color", &C::color), json::defaulted("rules", &C::rules));
};
