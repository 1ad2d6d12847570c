/*
 * Feeds literal inputs to the rules that guard one game's preferences: reading from JSON,
 * validation of the record and of its achievement claims, and tag normalisation. The checks
 * compare either the resulting value or the exact failure text. Limits are mostly tested in pairs,
 * the last accepted value and the first refused one, with a fixed NOW so that the time checks do
 * not depend on the clock. The tests share only constants and small helpers, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

// The tables name only the members a case sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <string>

#include "json/record.hpp"
#include "preferences/collection.hpp"
#include "preferences/game_preferences.hpp"
#include "preferences/tags.hpp"
#include "support/record_reading.hpp"

namespace {

using preferences::GamePreferences;
using test_support::read_error;
using test_support::read_or_fail;

constexpr std::uint64_t NOW = 1'700'000'000'000;
// A day in milliseconds, 24 * 60 * 60 * 1000. Times may lie this far ahead of NOW, and one
// millisecond more is refused.
constexpr std::uint64_t DAY = 86'400'000;
// Four runs of the sixteen hex digits, 64 characters: the exact length a cover name needs before
// its extension.
const std::string DIGITS = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

std::string outcome(const Status& s) {
  return s ? std::string("ok") : s.error();
}

std::vector<std::string> numbered(const char* prefix, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST(GamePreferencesFormat, EmptyAndArrayForms) {
  EXPECT_EQ(read_or_fail<GamePreferences>("{}"), GamePreferences{});
  EXPECT_EQ(read_or_fail<GamePreferences>("[]"), GamePreferences{});
  // An array is read by position in the order of the written members: the object fills
  // achievements, true fills favorite, and the missing rest keeps its defaults.
  const auto g = read_or_fail<GamePreferences>("[{}, true]");
  EXPECT_TRUE(g.favorite);
  EXPECT_FALSE(g.wishlist);
  EXPECT_EQ(json::write_text(GamePreferences{}, json::Form::compact).value(),
            R"({"achievements":{},"favorite":false,"wishlist":false,"wishlistAddedAt":0,)"
            R"("hidden":false,"ignored":false,"followed":false,"collections":[],"notes":"",)"
            R"("backlog":"","cover":null,"pinned":false,"tags":[],"seenRelease":""})");
}

TEST(GamePreferencesFormat, CommandArgumentKeepsTheLaterOfARepeatedKey) {
  // set_game_preferences receives a value whose repeated key the host already
  // reduced to the later member; a file keeps both and is refused.
  const auto arg =
      json::parse(R"({"favorite":false,"favorite":true})", json::DuplicateKeys::later_wins);
  ASSERT_TRUE(arg);
  auto g = json::from_value<GamePreferences>(*arg);
  ASSERT_TRUE(g) << g.error();
  EXPECT_TRUE(g->favorite);
  EXPECT_EQ(read_error<GamePreferences>(R"({"favorite":false,"favorite":true})"),
            "duplicate field `favorite`");
  // An empty object or array reads as a default record, but null does not.
  EXPECT_EQ(json::from_value<GamePreferences>(json::Value(nullptr)).error(),
            "invalid type: null, expected struct GamePreferences");
  EXPECT_EQ(json::from_value<GamePreferences>(json::Value("x")).error(),
            R"(invalid type: string "x", expected struct GamePreferences)");
}

TEST(GamePreferencesValidity, CoverNames) {
  EXPECT_TRUE(preferences::is_cover_file_name(DIGITS + ".png"));
  std::string upper = DIGITS;
  // toupper needs a value that fits an unsigned char, hence the inner cast; only the letters a to
  // f change.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(preferences::is_cover_file_name(upper + ".png"));
  EXPECT_FALSE(preferences::is_cover_file_name(""));
  EXPECT_FALSE(preferences::is_cover_file_name(DIGITS + ".PNG"));
  EXPECT_FALSE(preferences::is_cover_file_name(DIGITS + ".jpg"));
  EXPECT_FALSE(preferences::is_cover_file_name(DIGITS.substr(1) + ".png"));
  EXPECT_FALSE(preferences::is_cover_file_name(DIGITS + "0.png"));
  // This name and the next have 64 characters before the extension, so a length check alone would
  // pass them; the "g" and the dots and slash are what must be refused.
  EXPECT_FALSE(preferences::is_cover_file_name("g" + DIGITS.substr(1) + ".png"));
  EXPECT_FALSE(preferences::is_cover_file_name("../" + DIGITS.substr(3) + ".png"));
}

TEST(GamePreferencesValidity, Table) {
  const std::string bad = "Invalid game preference.";
  const std::vector<preferences::Collection> collections = {
      {"weekend", "Weekend", "mint", std::nullopt}};
  // One id is repeated throughout: the limit counts entries, and repeats are not refused here.
  std::vector<std::string> forty_ids(40, "weekend"), forty_one_ids(41, "weekend");
  const struct {
    const char* what;
    std::string key;
    GamePreferences prefs;
    std::string result;
  } cases[] = {
      {"default", "game", {}, "ok"},
      {"malformed key", "Game", {}, bad},
      {"known collection", "game", {.collections = {"weekend"}}, "ok"},
      {"unknown collection", "game", {.collections = {"gone"}}, bad},
      {"40 collections", "game", {.collections = forty_ids}, "ok"},
      {"41 collections", "game", {.collections = forty_one_ids}, bad},
      {"notes of 4,000", "game", {.notes = std::string(4000, 'n')}, "ok"},
      {"notes of 4,001", "game", {.notes = std::string(4001, 'n')}, bad},
      {"notes with a line feed", "game", {.notes = "a\nb"}, "ok"},
      {"notes with a control character", "game", {.notes = "a\x07"}, bad},
      {"seen release of 240", "game", {.seen_release = std::string(240, 's')}, "ok"},
      {"seen release of 241", "game", {.seen_release = std::string(241, 's')}, bad},
      {"wishlist time a day ahead", "game", {.wishlist_added_at = NOW + DAY}, "ok"},
      {"wishlist time beyond", "game", {.wishlist_added_at = NOW + DAY + 1}, bad},
      {"backlog playing", "game", {.backlog = "playing"}, "ok"},
      {"backlog on-hold", "game", {.backlog = "on-hold"}, "ok"},
      {"backlog Playing", "game", {.backlog = "Playing"}, bad},
      {"empty cover", "game", {.cover = ""}, bad},
      {"cover", "game", {.cover = DIGITS + ".png"}, "ok"},
      {"13 tags, two differing in case",
       "game",
       {.tags =
            [] {
              // tag0 to tag11 plus "TAG0" are 13 entries but 12 tags, as ignoring case merges the
              // last with the first. The limit applies to distinct tags.
              auto t = numbered("tag", 12);
              t.push_back("TAG0");
              return t;
            }()},
       "ok"},
      {"13 distinct tags", "game", {.tags = numbered("tag", 13)}, bad},
      {"blank tag", "game", {.tags = {" "}}, bad},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(preferences::validate_game_preferences(c.key, c.prefs, collections, NOW)),
              c.result);
  }
}

TEST(GamePreferencesValidity, AchievementClaims) {
  const std::string bad = "Invalid achievement record.";
  // Decides which claims are acceptable, so the validator can be tested without the bundled
  // registry. It is given the game key as well as the claim id, so a claim that passes for "game"
  // fails for "other".
  const auto legacy = [](std::string_view game, std::string_view id) {
    return game == "game" && id.starts_with("known-");
  };
  const auto check = [&](std::string key, int count, std::uint64_t at) {
    GamePreferences g;
    for (int i = 0; i < count; ++i) g.achievements["known-" + std::to_string(i)] = at;
    return outcome(preferences::validate_achievement_claims(key, g, legacy, NOW));
  };
  EXPECT_EQ(check("game", 16, NOW), "ok");
  EXPECT_EQ(check("game", 17, NOW), bad);
  EXPECT_EQ(check("game", 1, NOW + DAY), "ok");
  EXPECT_EQ(check("game", 1, NOW + DAY + 1), bad);
  EXPECT_EQ(check("other", 1, NOW), bad);
  GamePreferences unknown;
  // Its time and count are both valid, so the refusal can come only from the predicate.
  unknown.achievements["mystery"] = 1;
  EXPECT_EQ(outcome(preferences::validate_achievement_claims("game", unknown, legacy, NOW)), bad);
}

TEST(Tags, Normalisation) {
  const std::string too_many = "Use at most 12 tags per game.";
  // Tags are trimmed, merged by ASCII case and kept in their first spelling and order. Two limits
  // apply: more than 13 entries are refused before merging, so 14 copies of "same" fail, while 13
  // entries pass if merging leaves 12.
  const struct {
    const char* what;
    std::vector<std::string> tags;
    std::string result;  // the kept tags joined by "|", or the failure
  } cases[] = {
      {"none", {}, ""},
      {"trimmed, first spelling kept", {" Co-op ", "co-op", "RPG"}, "Co-op|RPG"},
      {"non-ASCII case is not folded", {"Été", "été"}, "Été|été"},
      {"blank", {"a", "  "}, "Tags must have a name."},
      {"25 characters",
       {std::string(25, 't')},
       "Use text up to 24 characters, without control characters."},
      {"24 characters", {std::string(24, 't')}, std::string(24, 't')},
      {"14 tags fail at once", std::vector<std::string>(14, "same"), too_many},
      {"13 tags with a repeat",
       [] {
         auto t = numbered("t", 12);
         t.push_back("T3");
         return t;
       }(),
       "t0|t1|t2|t3|t4|t5|t6|t7|t8|t9|t10|t11"},
      {"13 distinct", numbered("t", 13), too_many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = preferences::normalize_tags(c.tags);
    std::string got;
    if (r) {
      // Joining the tags makes their order and spelling part of the comparison.
      for (std::size_t i = 0; i < r->size(); ++i) got += (i ? "|" : "") + (*r)[i];
    } else {
      got = r.error();
    }
    EXPECT_EQ(got, c.result);
  }
}

}  // namespace
