/*
 * Makes collection ids and checks names, colours and rules at two levels.
 * check_new_manual_collection looks at one proposed collection and gives a specific message for
 * each problem, while validate_collections walks a whole list and mostly answers with one general
 * message. The two levels compare names differently: "É" and "é" pass the ASCII comparison of the
 * first but clash under the full lower-casing of the second.
 */
#include "preferences/collection.hpp"

#include <algorithm>
#include <set>

#include "preferences/game_preferences.hpp"
#include "text/game_id.hpp"
#include "text/unicode_text.hpp"
#include "text/user_text.hpp"

namespace preferences {
namespace {

// Leaves the bytes of multi-byte UTF-8 characters alone, as none of them falls between A and Z.
char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

const std::string invalid_collection = "Invalid collection in local data.";

bool id_taken(const std::vector<Collection>& existing, std::string_view id) {
  return std::any_of(existing.begin(), existing.end(),
                     [&](const Collection& c) { return c.id == id; });
}

}  // namespace

bool is_collection_colour(std::string_view text) {
  return std::find(COLLECTION_COLOURS.begin(), COLLECTION_COLOURS.end(), text) !=
         COLLECTION_COLOURS.end();
}

std::string new_collection_id(const std::vector<Collection>& existing, std::uint64_t now_ms) {
  // Ends because the list is finite. With now_ms 1000 and "collection-1000" taken, the result is
  // "collection-1001".
  for (std::uint64_t n = now_ms;; ++n) {
    std::string id = "collection-" + std::to_string(n);
    if (!id_taken(existing, id)) return id;
  }
}

bool names_clash(std::string_view a, std::string_view b) {
  return text::unicode_lower(a) == text::unicode_lower(b);
}

bool names_clash_ascii(std::string_view a, std::string_view b) {
  // ASCII case changes keep the byte length, so names of different length cannot match, and the
  // loop may index both by `i`.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

Status validate_collection_rules(const CollectionRules& rules) {
  TRY(text::validate_user_text(rules.platform, RULE_TEXT_LIMIT));
  TRY(text::validate_user_text(rules.kind, RULE_TEXT_LIMIT));
  TRY(text::validate_user_text(rules.tag, RULE_TAG_LIMIT));
  if (!is_backlog_state(rules.backlog)) return fail("Unknown smart collection backlog.");
  // An empty text means the rule is not set. A tag alone is enough, but a default CollectionRules
  // fails.
  const bool any = rules.installed || rules.favorite || rules.unplayed || !rules.platform.empty() ||
                   !rules.kind.empty() || !rules.backlog.empty() || !rules.tag.empty();
  if (!any) return fail("Choose at least one smart collection rule.");
  return {};
}

Status validate_collections(const std::vector<Collection>& collections) {
  // Holds views into `collections`, which must stay unchanged while the set is in use.
  std::set<std::string_view> ids;
  std::set<std::string> lowered_names;
  for (const auto& c : collections) {
    // The specific message of the rule check is replaced by the general one. A manual collection
    // has no rules and skips this.
    if (c.rules && !validate_collection_rules(*c.rules)) return fail(invalid_collection);
    if (!text::is_well_formed_game_id(c.id) || !ids.insert(c.id).second)
      return fail(invalid_collection);
    // The trimmed text serves only the blank test, so " Ab" and "AB" count as different names
    // below.
    auto trimmed = TRY(text::validate_user_text(c.name, COLLECTION_NAME_LIMIT));
    if (trimmed.empty()) return fail(invalid_collection);
    // The stored name, lower-cased without trimming.
    if (!lowered_names.insert(text::unicode_lower(c.name)).second) return fail(invalid_collection);
    if (!is_collection_colour(c.color)) return fail(invalid_collection);
  }
  return {};
}

Result<std::string> check_new_manual_collection(const std::vector<Collection>& existing,
                                                std::string_view name, std::string_view colour) {
  auto trimmed = TRY(text::validate_user_text(name, COLLECTION_NAME_LIMIT));
  if (trimmed.empty()) return fail("Give the collection a name.");
  // One more is about to be added, so 39 existing collections pass and 40 do not.
  if (existing.size() >= MAX_COLLECTIONS) return fail("The collection limit is 40.");
  for (const auto& c : existing)
    if (names_clash_ascii(c.name, trimmed)) return fail("A collection already uses that name.");
  if (!is_collection_colour(colour)) return fail("Choose a collection colour.");
  return trimmed;
}

}  // namespace preferences
