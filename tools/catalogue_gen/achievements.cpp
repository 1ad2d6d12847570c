/*
 * Walks the registry from the top level down to single rules and stops at the first fault. The
 * checks return an empty Status or an error from `bad`, whose `where` text grows on the way down.
 * Within a series the adapter is checked before the achievements, because its reader id selects
 * the metrics that the rules may name. The set of seen game ids is shared by all series, so a
 * repeat is found wherever it stands.
 */
#include "achievements.hpp"

#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "progress/readers/save_reader_metrics.hpp"

namespace catalogue_gen {
namespace {

using json::Value;

// The messages below spell these counts out, as in "four cards" or "1 to 7 addresses", so change
// both together.
constexpr std::size_t SERIES_COUNT = 25;
constexpr std::size_t CARDS_PER_SERIES = 4;
constexpr std::size_t LEGACY_PER_SERIES = 4;
constexpr std::size_t MAX_ADAPTER_SOURCES = 7;
constexpr std::uint64_t MAX_SAMPLE_COUNT = 10;

// A full message begins like "data/achievements.json, series 3 (zelda64), card 2: ".
std::unexpected<std::string> bad(const std::string& where, const std::string& what) {
  return fail("data/achievements.json, " + where + ": " + what);
}

// Null means that the key is absent or that `object` is no object, so callers need not test for an
// object first. The pointer leads into the document and lasts only as long as it does.
const Value* member(const Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

// Takes null so that the result of `member` can be passed straight in; an empty text counts as
// missing.
bool is_text(const Value* v) { return v != nullptr && v->is_string() && !v->get_ref<const std::string&>().empty(); }

// Refuses -1 and 1.0 alike, so reading the number as uint64_t afterwards loses nothing.
bool is_unsigned(const Value* v) { return v != nullptr && v->is_number_unsigned(); }

Status check_texts(const Value& object, std::initializer_list<const char*> keys,
                   const std::string& where) {
  for (const char* key : keys)
    if (!is_text(member(object, key))) return bad(where, "`" + std::string(key) + "` must be a text");
  return {};
}

// Ids and numbers follow from the position: the second card of zelda64 must be "zelda64:card-2"
// with number 2. Moving a card therefore means renumbering it.
Status check_cards(const Value& series, const std::string& game_id, const std::string& where) {
  const Value* cards = member(series, "cards");
  if (cards == nullptr || !cards->is_array() || cards->size() != CARDS_PER_SERIES)
    return bad(where, "`cards` must list four cards");
  for (std::size_t i = 0; i < cards->size(); ++i) {
    const Value& card = (*cards)[i];
    const std::string card_where = where + ", card " + std::to_string(i + 1);
    if (auto ok = check_texts(card, {"title"}, card_where); !ok) return ok;
    const Value* id = member(card, "id");
    const Value* number = member(card, "number");
    // The null test and is_unsigned come first because the comparisons after them read the values.
    if (id == nullptr || *id != game_id + ":card-" + std::to_string(i + 1) || !is_unsigned(number) ||
        number->get<std::uint64_t>() != i + 1)
      return bad(card_where, "cards are `{gameId}:card-N` with number N, 1 to 4 in order");
  }
  return {};
}

// `metrics` holds the names the series' reader produces; null skips that test. check_achievements
// lets no entry get this far without a set.
Status check_rule(const Value* rule, const std::set<std::string>* metrics,
                  const std::string& where) {
  if (rule == nullptr || !rule->is_object()) return bad(where, "`rule` must be an object");
  const Value* metric = member(*rule, "metric");
  if (!is_text(metric)) return bad(where, "`metric` must be a text");
  const Value* gte = member(*rule, "gte");
  const Value* all_bits = member(*rule, "allBits");
  // The two null tests are equal when both keys are absent or both present, and either case is
  // refused. The size of 2 then rules out further keys: `metric` with `gte` passes, and one more
  // key of whatever name fails.
  if ((gte == nullptr) == (all_bits == nullptr) || rule->size() != 2)
    return bad(where, "a rule holds its metric and exactly one of `gte` and `allBits`");
  const Value* test = gte ? gte : all_bits;
  if (!is_unsigned(test)) return bad(where, "the rule's value must be a non-negative integer");
  if (all_bits && all_bits->get<std::uint64_t>() == 0)
    return bad(where, "an `allBits` mask of 0 never holds");
  if (metrics && !metrics->contains(metric->get<std::string>()))
    return bad(where, "the reader does not produce `" + metric->get<std::string>() + "`");
  return {};
}

Status check_achievements(const Value& series, const std::set<std::string>* metrics,
                          const std::string& where) {
  const Value* list = member(series, "achievements");
  if (list == nullptr || !list->is_array()) return bad(where, "`achievements` must be a list");
  // Without an adapter no reader supplies numbers, so only an empty list is accepted.
  if (metrics == nullptr && !list->empty())
    return bad(where, "a series without adapter has no automatic achievements");
  // Made anew for each series: an id must be unique within its series but may occur in another.
  std::set<std::string> ids;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Value& entry = (*list)[i];
    const std::string entry_where = where + ", achievement " + std::to_string(i + 1);
    // Also proves that the entry is an object with a text `id`, which the next line reads
    // unchecked.
    if (auto ok = check_texts(entry, {"id", "title", "description"}, entry_where); !ok) return ok;
    const auto id = entry["id"].get<std::string>();
    if (!id.starts_with("auto-")) return bad(entry_where, "automatic ids begin with auto-");
    if (!ids.insert(id).second) return bad(entry_where, "id `" + id + "` given twice");
    const Value* spoiler = member(entry, "spoiler");
    if (spoiler == nullptr || !spoiler->is_boolean()) return bad(entry_where, "`spoiler` must be true or false");
    if (auto ok = check_rule(member(entry, "rule"), metrics, entry_where); !ok) return ok;
  }
  return {};
}

// An absent list and an empty one both pass; otherwise there must be exactly four goals, numbered
// by position like the cards.
Status check_legacy(const Value& series, const std::string& where) {
  const Value* list = member(series, "legacyAchievements");
  if (list == nullptr) return {};
  if (!list->is_array() || (!list->empty() && list->size() != LEGACY_PER_SERIES))
    return bad(where, "`legacyAchievements` lists none or four goals");
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Value& goal = (*list)[i];
    const std::string goal_where = where + ", legacy achievement " + std::to_string(i + 1);
    if (auto ok = check_texts(goal, {"title", "description"}, goal_where); !ok) return ok;
    const Value* id = member(goal, "id");
    const Value* spoiler = member(goal, "spoiler");
    // The mere presence of `rule` is refused, whatever its value.
    if (id == nullptr || *id != "goal-" + std::to_string(i + 1) || goal.contains("rule") ||
        spoiler == nullptr || !spoiler->is_boolean())
      return bad(goal_where, "legacy goals are goal-1 to goal-4 in order, with a spoiler flag and no rule");
  }
  return {};
}

// Accepts an adapter only if its reader is known, which check_series relies on when it looks up
// the reader's metrics.
Status check_adapter(const Value& adapter, const std::string& where) {
  const Value* id = member(adapter, "id");
  if (!is_text(id) || !progress::save_reader_metrics().contains(id->get<std::string>()))
    return bad(where, "`id` must name a save reader");
  const Value* version = member(adapter, "version");
  if (!is_unsigned(version) || version->get<std::uint64_t>() != 1)
    return bad(where, "`version` must be 1");
  const Value* patterns = member(adapter, "patterns");
  if (patterns == nullptr || !patterns->is_array() || patterns->empty())
    return bad(where, "`patterns` must list file name patterns");
  // Either kind of slash is refused, so a pattern cannot reach into another folder.
  for (const auto& p : *patterns)
    if (!is_text(&p) || p.get_ref<const std::string&>().find_first_of("/\\") != std::string::npos)
      return bad(where, "patterns are file names");
  const Value* directories = member(adapter, "directories");
  // Compared by exact case, which is why `saves` and `Saves` are both listed.
  static const std::set<std::string> known_directories = {"saves", "Saves", "Save", ""};
  if (directories == nullptr || !directories->is_array() || directories->empty())
    return bad(where, "`directories` must list where saves lie");
  for (const auto& d : *directories)
    if (!d.is_string() || !known_directories.contains(d.get<std::string>()))
      return bad(where, "directories are saves, Saves, Save or empty");
  const Value* sources = member(adapter, "sources");
  if (sources == nullptr || !sources->is_array() || sources->empty() ||
      sources->size() > MAX_ADAPTER_SOURCES)
    return bad(where, "`sources` lists 1 to 7 addresses");
  for (const auto& s : *sources)
    if (!s.is_string() || !s.get_ref<const std::string&>().starts_with("https://github.com/"))
      return bad(where, "sources are GitHub addresses");
  const Value* validation = member(adapter, "validation");
  static const std::regex date("\\d{4}-\\d{2}-\\d{2}");
  // The order matters: each part is tested for presence and type before the test that reads it.
  // regex_match wants the whole text, so a date followed by a time fails.
  if (validation == nullptr || !validation->is_object() ||
      !(member(*validation, "kind") && (*member(*validation, "kind") == "public-saves" ||
                                         *member(*validation, "kind") == "synthetic-contracts")) ||
      !is_unsigned(member(*validation, "sampleCount")) ||
      (*validation)["sampleCount"].get<std::uint64_t>() > MAX_SAMPLE_COUNT ||
      !is_text(member(*validation, "checkedAt")) ||
      !std::regex_match((*validation)["checkedAt"].get<std::string>(), date))
    return bad(where, "`validation` needs its kind, a sample count of 0 to 10 and a date");
  // Optional: an absent version passes, a present one must be in range.
  if (const Value* game_version = member(adapter, "gameVersion");
      game_version && (!is_unsigned(game_version) || game_version->get<std::uint64_t>() < 1 ||
                       game_version->get<std::uint64_t>() > 3))
    return bad(where, "`gameVersion` must be 1, 2 or 3");
  const Value* binding = member(adapter, "requiresBinding");
  // `false` is refused, so the presence of the key means the same as true and the next test can go
  // by presence alone.
  if (binding && *binding != true) return bad(where, "`requiresBinding` is true or absent");
  // Both sides must agree: a binding without a note fails, and so does a note without a binding.
  // An empty note counts as none.
  if ((binding != nullptr) != is_text(member(adapter, "note")))
    return bad(where, "a `note` explains exactly the adapters that require a binding");
  return {};
}

// `index` counts from 0 and the messages from 1. Once the game id is known to be a text it joins
// `where`, giving "series 1 (zelda64)" for the rest of the checks.
Status check_series(const Value& series, const std::set<std::string>& catalogue_ids,
                    std::set<std::string>& seen, std::size_t index) {
  std::string where = "series " + std::to_string(index + 1);
  if (auto ok = check_texts(series, {"gameId", "title", "subtitle"}, where); !ok) return ok;
  const auto game_id = series["gameId"].get<std::string>();
  where += " (" + game_id + ")";
  if (!catalogue_ids.contains(game_id)) return bad(where, "not a catalogue project");
  if (!seen.insert(game_id).second) return bad(where, "given twice");
  if (auto ok = check_cards(series, game_id, where); !ok) return ok;
  const Value* adapter = member(series, "adapter");
  const std::set<std::string>* metrics = nullptr;
  if (adapter) {
    if (!adapter->is_object()) return bad(where, "`adapter` must be an object");
    if (auto ok = check_adapter(*adapter, where + ", adapter"); !ok) return ok;
    // `at` finds its key because check_adapter has just accepted this id. Without an adapter the
    // pointer stays null, which tells check_achievements that there is no reader.
    metrics = &progress::save_reader_metrics().at((*adapter)["id"].get<std::string>());
  }
  // Exactly one of the two must be there: an adapter, or a text saying why there is none.
  if ((adapter == nullptr) != is_text(member(series, "supportNote")))
    return bad(where, "a `supportNote` explains exactly the series without adapter");
  if (auto ok = check_achievements(series, metrics, where); !ok) return ok;
  if (auto ok = check_legacy(series, where); !ok) return ok;
  if (const Value* v = member(series, "verification");
      v && *v != "save-data" && *v != "not-supported")
    return bad(where, "`verification` is save-data or not-supported");
  return {};
}

}  // namespace

// Expects a catalogue whose games each hold a text `id`; that is not tested here. As repeats are
// refused, a registry that passes covers 25 different catalogue games.
Status check_achievement_registry(const Value& registry, const Value& catalogue) {
  const Value* series = member(registry, "series");
  if (!is_unsigned(member(registry, "version")) || !is_text(member(registry, "verification")) ||
      series == nullptr || !series->is_array() || series->size() != SERIES_COUNT)
    return bad("top level", "needs `version`, `verification` and the 25 `series`");
  std::set<std::string> catalogue_ids;
  for (const auto& game : catalogue) catalogue_ids.insert(game["id"].get<std::string>());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < series->size(); ++i)
    if (auto ok = check_series((*series)[i], catalogue_ids, seen, i); !ok) return ok;
  return {};
}

}  // namespace catalogue_gen
