// The embedded achievement registry: every rule rebuilt from the published
// table and compared in document order, the counts the page relies on, and
// the look-ups' edge cases.
#include "progress/achievement_registry.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "progress/progress_rules.hpp"

namespace {

using progress::bundled_achievement_registry;
using progress::find_registry_series;

// One achievement rule flattened to five plain values, so the table below and the rules read from
// JSON can be compared directly. The defaulted equality covers all five fields, so a changed
// metric name fails just as a changed threshold does.
struct Rule {
  std::string game_id;
  std::string id;
  std::string metric;
  std::string test;  // "gte" or "allBits"
  std::uint64_t value;
  friend bool operator==(const Rule&, const Rule&) = default;
};

// GoogleTest finds this operator through the namespace of Rule and uses it to print both sides of
// a mismatch; without it a failure would show only raw bytes.
std::ostream& operator<<(std::ostream& out, const Rule& r) {
  return out << r.game_id << "/" << r.id << " " << r.metric << " " << r.test << " " << r.value;
}

// The rules as the table lists them, series by series in document order.
std::vector<Rule> expected_rules() {
  // The order of the calls below is part of the expectation, because the comparison goes index by
  // index. A rule added to the registry must be added here at the same position.
  std::vector<Rule> rules;
  auto add = [&](const std::string& game, const std::string& id, const std::string& metric,
                 const std::string& test, std::uint64_t value) {
    rules.push_back({game, id, metric, test, value});
  };
  // The id keeps the unscaled number while the threshold is multiplied. With a scale of 100, the
  // number 25 gives the id auto-completion-25 and the value 2500; with the default scale of 1 both
  // are the same.
  auto numbered = [&](const std::string& game, const std::string& prefix, const std::string& metric,
                      std::initializer_list<std::uint64_t> ns, std::uint64_t scale = 1) {
    for (auto n : ns) add(game, prefix + std::to_string(n), metric, "gte", n * scale);
  };
  // Adds six rules per game. The loop asks for one bit each, with masks 1, 2, 4 and 8, and the
  // mask 15 that follows is their sum, so it needs all four bits at once.
  auto remains = [&](const std::string& game) {
    for (int n = 0; n < 4; ++n)
      add(game, "auto-remains-" + std::to_string(n), "questItems", "allBits", 1u << n);
    add(game, "auto-all-remains", "questItems", "allBits", 15);
    add(game, "auto-ten-hearts", "healthCapacity", "gte", 160);
  };
  auto trx = [&](const std::string& game, std::initializer_list<std::uint64_t> ns) {
    numbered(game, "auto-level-", "level", ns);
  };
  // Percentages become basis points through the scale of 100, so 10 percent is stored as 1000 and
  // 100 percent as 10000.
  auto completion = [&](const std::string& game) {
    numbered(game, "auto-completion-", "completionBasisPoints", {10, 25, 50, 75, 100}, 100);
  };

  remains("2-ship-2-harkinian");
  numbered("daggerfall-unity", "auto-level-", "level", {2, 5, 10, 20, 30});
  numbered("ghostship", "auto-stars-", "stars", {1, 8, 30, 50, 70, 100, 120});
  numbered("openmw", "auto-level-", "level", {2, 5, 10, 20, 30});
  numbered("openrct2-pc", "auto-parks-", "scenarios", {1, 5, 10, 25, 50});
  numbered("paperboat", "auto-spirits-", "spirits", {1, 4, 7});
  numbered("paperboat", "auto-level-", "level", {5, 10, 20});
  // The episode is the outer loop, so both thresholds of one episode stand together: 0-3, 0-7,
  // 1-3, 1-7 and so on, eight rules in all. Swapping the loops would give the same rules in the
  // wrong order.
  for (int e = 0; e < 4; ++e)
    for (std::uint64_t n : {3, 7})
      add("rigelengine", "auto-episode-" + std::to_string(e) + "-" + std::to_string(n),
          "episode" + std::to_string(e) + "Level", "gte", n);
  // 17 is 16 + 1, so bits 0 and 4 must both be set; equipment holding only one of them does not
  // meet the rule.
  add("shipwright", "auto-kokiri-kit", "equipment", "allBits", 17);
  add("shipwright", "auto-forest-stone", "questItems", "allBits", 262144);
  add("shipwright", "auto-master-sword", "equipment", "allBits", 2);
  // 1835008 is 262144 + 524288 + 1048576, that is bits 18, 19 and 20. The lowest of them is the
  // single bit that auto-forest-stone above asks for.
  add("shipwright", "auto-spiritual-stones", "questItems", "allBits", 1835008);
  add("shipwright", "auto-six-medallions", "questItems", "allBits", 63);
  add("shipwright", "auto-skulltulas", "skulltulas", "gte", 100);
  for (int n = 0; n < 12; ++n)
    add("sonic-cd-rsdkv3", "auto-native-" + std::to_string(n), "native" + std::to_string(n), "gte",
        100);
  for (int n = 0; n < 18; ++n)
    add("sonic-mania-decompilation", "auto-native-" + std::to_string(n),
        "native" + std::to_string(n), "gte", 1);
  numbered("sonic-the-hedgehog-2-rsdkv4", "auto-native-count-", "nativeCount", {1, 4, 8, 12});
  numbered("sonic-the-hedgehog-rsdkv4", "auto-native-count-", "nativeCount", {1, 4, 8, 12});
  // The index picks the metric and the threshold stays at 4: cc0golds to cc3golds. The mushroom
  // loop after it stops at index 2, so there is no auto-mushroom-3.
  for (int c = 0; c < 4; ++c)
    add("spaghettikart", "auto-gold-" + std::to_string(c), "cc" + std::to_string(c) + "golds",
        "gte", 4);
  for (int c = 0; c < 3; ++c)
    add("spaghettikart", "auto-mushroom-" + std::to_string(c), "cc" + std::to_string(c) + "cup0",
        "gte", 3);
  add("spaghettikart", "auto-all-golds", "golds", "gte", 16);
  numbered("starship", "auto-clear-", "clears", {1, 5, 10});
  numbered("starship", "auto-medal-", "medals", {1, 8, 15});
  add("starship", "auto-expert-medal", "expertMedals", "gte", 1);
  // The numbers here name the metric as well as the id, and the threshold is 1 throughout. This
  // differs from numbered(), where the number itself is the threshold.
  for (int n : {1, 3, 6, 10, 14})
    add("the-force-engine", "auto-mission-" + std::to_string(n), "mission" + std::to_string(n),
        "gte", 1);
  add("the-force-engine", "auto-all-missions", "completed", "gte", 14);
  trx("tomb-raider-i-trx", {4, 8, 12, 15});
  trx("tomb-raider-ii-trx", {4, 8, 12, 16, 18});
  trx("tomb-raider-iii-trx", {4, 8, 12, 16, 19});
  remains("zelda64");
  add("doukutsu-rs", "auto-polar-star", "weapon2", "gte", 1);
  add("doukutsu-rs", "auto-life-20", "maxLife", "gte", 20);
  add("doukutsu-rs", "auto-life-40", "maxLife", "gte", 40);
  add("doukutsu-rs", "auto-fireball", "weapon3", "gte", 1);
  add("doukutsu-rs", "auto-bubbler", "weapon7", "gte", 1);
  add("doukutsu-rs", "auto-spur", "weapon13", "gte", 1);
  completion("jak-ii-opengoal");
  numbered("jak-and-daxter-opengoal", "auto-cells-", "powerCells", {1, 20, 45, 72, 100});
  numbered("jak-and-daxter-opengoal", "auto-orbs-", "orbs", {500, 2000});
  numbered("jak-and-daxter-opengoal", "auto-flies-", "scoutFlies", {28, 112});
  // This series has only the 100 percent step, so completion() cannot be used: it would add four
  // more rules. The threshold is therefore written directly in basis points.
  add("jak-and-daxter-opengoal", "auto-completion-100", "completionBasisPoints", "gte", 10000);
  completion("jak-3-opengoal");
  numbered("openenroth", "auto-party-level-", "partyLevel", {2, 5, 10, 20, 40});
  numbered("openenroth", "auto-arcomage-", "arcomageTaverns", {5, 13});
  add("openenroth", "auto-gold-100000", "gold", "gte", 100000);
  return rules;
}

// Hands on a reference to the registry's own array instead of a copy, so the registry has to
// outlive the loops that walk it.
const json::Value& series_list() { return bundled_achievement_registry()["series"]; }

// Flattens the registry into the same form as expected_rules() and compares the two lists position
// by position, so a reordered rule fails as well as an altered one.
TEST(AchievementRegistry, RulesMatchTheTableInOrder) {
  std::vector<Rule> found;
  for (const auto& series : series_list())
    for (const auto& a : series["achievements"]) {
      const auto& rule = a["rule"];
      // A rule without gte is read as allBits. The size check that follows expects the metric and
      // one test and nothing else, so a rule carrying both tests is reported.
      const std::string test = rule.contains("gte") ? "gte" : "allBits";
      EXPECT_EQ(rule.size(), 2u) << a["id"];
      found.push_back({series["gameId"].get<std::string>(), a["id"].get<std::string>(),
                       rule["metric"].get<std::string>(), test, rule[test].get<std::uint64_t>()});
    }
  const auto expected = expected_rules();
  // The literal count catches a rule dropped from the registry and the table alike. Both size
  // checks are assertions that stop the test, because the loop indexes expected with the length of
  // found.
  ASSERT_EQ(found.size(), 161u);
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], expected[i]) << "rule " << i;
}

TEST(AchievementRegistry, CountsOfSeriesRulesCardsLegacyAndSpoilers) {
  std::size_t series = 0, gte = 0, all_bits = 0, cards = 0, legacy = 0;
  std::vector<std::string> spoilers, legacy_spoilers;
  for (const auto& s : series_list()) {
    ++series;
    const auto game = s["gameId"].get<std::string>();
    for (const auto& a : s["achievements"]) {
      (a["rule"].contains("gte") ? gte : all_bits) += 1;
      if (a["spoiler"] == true) spoilers.push_back(game + "/" + a["id"].get<std::string>());
    }
    // Cards are numbered from 1 without gaps, in array order: index 0 must have the id ending in
    // card-1 and the number 1. Inserting a card in the middle means renumbering those after it.
    for (std::size_t n = 0; n < s["cards"].size(); ++n) {
      EXPECT_EQ(s["cards"][n]["id"], game + ":card-" + std::to_string(n + 1));
      EXPECT_EQ(s["cards"][n]["number"], n + 1);
      ++cards;
    }
    // The key is optional, so its presence is checked before the entries are read; the adapter
    // below is handled the same way.
    if (s.contains("legacyAchievements"))
      for (const auto& g : s["legacyAchievements"]) {
        ++legacy;
        if (g["spoiler"] == true) legacy_spoilers.push_back(game + "/" + g["id"].get<std::string>());
      }
    if (s.contains("adapter")) {
      EXPECT_EQ(s["adapter"]["version"], 1) << game;
    }
  }
  // Totals over the whole registry, to be updated together when it grows: 146 threshold rules and
  // 15 bit rules make the 161 that the order test expects. Series without any rule still count
  // among the 25.
  EXPECT_EQ(series, 25u);
  EXPECT_EQ(gte, 146u);
  EXPECT_EQ(all_bits, 15u);
  EXPECT_EQ(cards, 100u);
  EXPECT_EQ(legacy, 48u);
  EXPECT_EQ(spoilers, (std::vector<std::string>{
                          "shipwright/auto-six-medallions", "jak-ii-opengoal/auto-completion-100",
                          "jak-and-daxter-opengoal/auto-completion-100",
                          "jak-3-opengoal/auto-completion-100"}));
  // The slash in the suffix makes the whole id goal-4; an id that merely ends in those characters
  // would fail.
  EXPECT_EQ(legacy_spoilers.size(), 12u);
  for (const auto& s : legacy_spoilers) EXPECT_TRUE(s.ends_with("/goal-4")) << s;
}

// Compares two entries as whole values, which also covers the title, description and spoiler flag
// that the flattened rules leave out. Both series pointers are checked first because they are
// dereferenced below.
TEST(AchievementRegistry, TheTwoRowsGivenInFull) {
  const auto* shipwright = find_registry_series(bundled_achievement_registry(), "shipwright");
  const auto* jak = find_registry_series(bundled_achievement_registry(), "jak-and-daxter-opengoal");
  ASSERT_TRUE(shipwright && jak);
  EXPECT_EQ(*progress::find_series_entry(*shipwright, "achievements", "auto-spiritual-stones"),
            json::Value::parse(R"({"id":"auto-spiritual-stones","title":"Three spiritual stones",
              "description":"Save with all three Spiritual Stones.","spoiler":false,
              "rule":{"metric":"questItems","allBits":1835008}})"));
  EXPECT_EQ(*progress::find_series_entry(*jak, "achievements", "auto-completion-100"),
            json::Value::parse(R"({"id":"auto-completion-100","title":"Every corner of the Legacy",
              "description":"Reach 100% on the game\u2019s saved completion summary.","spoiler":true,
              "rule":{"metric":"completionBasisPoints","gte":10000}})"));
}

TEST(AchievementRegistry, LookupEdgeCases) {
  const auto& registry = bundled_achievement_registry();
  // Ids are matched with their case: zelda64 is in the registry, but Zelda64 finds nothing. A miss
  // is reported as a null pointer.
  EXPECT_EQ(find_registry_series(registry, "Zelda64"), nullptr);
  EXPECT_EQ(find_registry_series(registry, "not-a-game"), nullptr);
  // A series can be listed without any automatic rule, so finding it does not mean that its
  // progress can be read. Callers have to ask series_has_progress_reader separately.
  const auto* devilution = find_registry_series(registry, "devilutionx");
  ASSERT_NE(devilution, nullptr);
  EXPECT_FALSE(devilution->contains("adapter"));
  EXPECT_TRUE((*devilution)["achievements"].empty());
  EXPECT_FALSE(progress::series_has_progress_reader(*devilution));
  EXPECT_EQ((*devilution)["supportNote"],
            "Automatic progress tracking needs a reviewed game-specific reader. Earlier manual "
            "progress is archived.");

  const struct {
    const char* game;
    const char* id;
    bool legacy;
  } legacy_cases[] = {
      {"devilutionx", "goal-2", true},   {"openmw", "goal-4", true},
      {"jak-3-opengoal", "goal-1", false}, {"openenroth", "goal-1", false},
      {"openmw", "auto-level-2", false}, {"ghostship", "goal-1", false},
      {"unknown-game", "goal-1", false},
  };
  // False has several causes here: the series lacks that legacy id, the id belongs to a current
  // rule (openmw with auto-level-2), or the game is unknown. None of them is an error.
  for (const auto& c : legacy_cases)
    EXPECT_EQ(progress::registry_has_legacy_achievement(registry, c.game, c.id), c.legacy)
        << c.game << " " << c.id;

  // One id in several series; each look-up stays within its series.
  for (const char* game : {"daggerfall-unity", "openmw", "tomb-raider-i-trx"})
    EXPECT_NE(progress::find_series_entry(*find_registry_series(registry, game), "achievements",
                                          game == std::string("tomb-raider-i-trx") ? "auto-level-4"
                                                                                    : "auto-level-2"),
              nullptr)
        << game;
  // The same id exists in openmw, but ghostship has only star rules, so the look-up must not fall
  // through to another series.
  EXPECT_EQ(progress::find_series_entry(*find_registry_series(registry, "ghostship"),
                                        "achievements", "auto-level-2"),
            nullptr);

  // The mask is bits 18 to 20. 2097151 has all of bits 0 to 20 set and passes, so extra bits do no
  // harm; 1572864 has bits 19 and 20 but lacks 18 and fails, so a partial match is not enough.
  const auto stones = json::Value::parse(R"({"metric":"questItems","allBits":1835008})");
  const struct {
    std::uint64_t value;
    bool holds;
  } bits[] = {{1835008, true}, {2097151, true}, {262144, false}, {1572864, false}};
  for (const auto& b : bits) EXPECT_EQ(progress::rule_holds(stones, b.value), b.holds) << b.value;

  // A threshold that is negative, fractional, text or absent makes the rule fail instead of being
  // converted. The value 100 would exceed -1, 2.5 and 2, so a lenient reading would show up as
  // true.
  for (const char* rule : {R"({"metric":"level","gte":-1})", R"({"metric":"level","gte":2.5})",
                           R"({"metric":"level","gte":"2"})", R"({"metric":"level"})"})
    EXPECT_FALSE(progress::rule_holds(json::Value::parse(rule), 100)) << rule;
  // Zero is a valid threshold and the comparison is inclusive, so 0 meets gte 0.
  EXPECT_TRUE(progress::rule_holds(json::Value::parse(R"({"metric":"level","gte":0})"), 0));
}

}  // namespace
