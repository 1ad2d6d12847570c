/*
 * Runs the whole-document preference check, and two helpers it shares rules with, against small
 * edits of the default document. Each edit goes through one path: take the defaults, apply the
 * edit, validate against a fixed time and the test achievement registry, then compare the outcome
 * with the exact text a user would see. Because the validator stops at its first failing step, an
 * edit meant to hit one rule must leave the earlier rules satisfied. A separate test breaks two
 * rules at once to pin that order. The comparisons are literal, so rewording a message or moving a
 * step fails here.
 */
#include "preferences/preferences_validation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "preferences/preferences_loading.hpp"
#include "support/core_fixtures.hpp"

namespace {

// Milliseconds, fixed so that the one-day allowance for future times can be tested to the exact
// millisecond: NOW + 86'400'000 passes and NOW + 86'400'001 does not.
constexpr std::uint64_t NOW = 1'750'000'000'000;

using Edit = std::function<void(preferences::PreferencesDocument&)>;

// Varies just the id and the name, so a refused collection is refused for one of those two.
preferences::Collection collection(std::string id, std::string name) {
  return {std::move(id), std::move(name), "mint", std::nullopt};
}

// Starts from a new default document on each call, so nothing carries over between cases.
Status check(const Edit& edit) {
  auto doc = preferences::default_preferences_document();
  edit(doc);
  return preferences::validate_preferences_document(doc, NOW,
                                                    test_support::test_achievement_registry());
}

TEST(ValidatePreferencesDocument, EachStepGivesItsText) {
  struct Case {
    const char* name;
    Edit edit;
    const char* expected;  // nullptr: passes
  };
  const Case cases[] = {
      {"default", [](auto&) {}, nullptr},
      {"unknown discovery project", [](auto& d) { d.discovery.queue = {"no-such-project"}; },
       "Discovery contains an unknown or repeated project."},
      {"shelf naming no collection",
       [](auto& d) {
         d.settings.home_shelves = {"recent", "gone"};
       },
       "Choose existing home shelves without repeating them."},
      {"shelf naming a collection",
       [](auto& d) {
         d.collections = {collection("c-1", "Mine")};
         d.settings.home_shelves = {"c-1"};
       },
       nullptr},
      {"version 2", [](auto& d) { d.version = 2; }, "Unsupported preferences version or size."},
      {"41 collections",
       [](auto& d) {
         // i runs from 0 to 40, giving 41 entries. Ids and names are all distinct, which leaves
         // the count as the reason for refusal.
         for (int i = 0; i < 41; ++i)
           d.collections.push_back(collection("c-" + std::to_string(i), "N" + std::to_string(i)));
       },
       "Unsupported preferences version or size."},
      {"wishlist twice",
       [](auto& d) {
         d.wishlist_order = {"openmw", "openmw"};
       },
       "Invalid wishlist order."},
      {"schedule start equals end",
       [](auto& d) {
         d.settings.download_schedule = true;
         // An equal start and end is an error just while the schedule is on; the next case sets
         // the same 100 and 100 with it off and passes.
         d.settings.download_start = d.settings.download_end = 100;
       },
       "Unsupported display preference."},
      {"same start and end without schedule",
       [](auto& d) { d.settings.download_start = d.settings.download_end = 100; }, nullptr},
      {"names differing in case",
       [](auto& d) {
         // The ids differ, so the clash can come from the names alone, compared without regard to
         // case.
         d.collections = {collection("c-1", "Retro"), collection("c-2", "RETRO")};
       },
       "Invalid collection in local data."},
      {"collection name with a carriage return",
       [](auto& d) { d.collections = {collection("c-1", "a\rb")}; },
       "Use text up to 48 characters, without control characters."},
      {"unknown legacy achievement", [](auto& d) { d.games["openmw"].achievements["goal-9"] = 1; },
       "Invalid achievement record."},
      {"known legacy achievement", [](auto& d) { d.games["openmw"].achievements["goal-1"] = 1; },
       nullptr},
      {"wishlist a day ahead",
       [](auto& d) { d.games["openmw"].wishlist_added_at = NOW + 86'400'000; }, nullptr},
      {"wishlist a day and 1 ms ahead",
       [](auto& d) { d.games["openmw"].wishlist_added_at = NOW + 86'400'001; },
       "Invalid game preference."},
      {"session ending before it started",
       [](auto& d) {
         d.activity["openmw"].sessions = {{.started_at = 10, .ended_at = 5, .seconds = 1, .exit_code = std::nullopt}};
       },
       "Invalid play history."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = check(c.edit);
    if (c.expected == nullptr) {
      EXPECT_TRUE(result) << result.error();
    } else {
      // ASSERT leaves the whole test, not just this case, because error() must not be read from a
      // result that succeeded.
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), c.expected);
    }
  }
}

TEST(ValidatePreferencesDocument, TheFirstFailingStepWins) {
  // A bad discovery record and a wrong version: discovery is checked first.
  EXPECT_EQ(check([](auto& d) {
              d.version = 2;
              d.discovery.cursor = 5;
            }),
            Status(fail("Invalid discovery preferences.")));
  // Home shelves come before the version.
  EXPECT_EQ(check([](auto& d) {
              d.version = 2;
              d.settings.home_shelves = {"pinned", "pinned"};
            }),
            Status(fail("Choose existing home shelves without repeating them.")));
  // Games come before activity.
  EXPECT_EQ(check([](auto& d) {
              d.games["BAD"] = {};
              d.activity["openmw"].total_seconds = 315'360'001;
            }),
            Status(fail("Invalid game preference.")));
}

// Hex digits may be in either case, but the extension must be lower-case ".png".
TEST(CoverNames, OnlySixtyFourHexDigitsAndPng) {
  EXPECT_FALSE(preferences::is_invalid_cover_name(std::string(64, 'A') + ".png"));
  EXPECT_TRUE(preferences::is_invalid_cover_name(std::string(64, 'a') + ".PNG"));
  EXPECT_TRUE(preferences::is_invalid_cover_name(std::string(63, 'a') + ".png"));
}

TEST(LegacyAchievements, UnknownIdOrTimeBeyondADay) {
  const auto& registry = test_support::test_achievement_registry();
  // A true result means an invalid record was found, so EXPECT_FALSE here is the accepting case.
  EXPECT_FALSE(
      preferences::find_invalid_legacy_achievement("openmw", {{"goal-2", NOW}}, NOW, registry));
  EXPECT_TRUE(preferences::find_invalid_legacy_achievement("openmw", {{"auto-first-save", 1}}, NOW,
                                                           registry));
  // Ids are known per game: "goal-1" with time 1 passes for openmw in the table above, yet not for
  // ghostship.
  EXPECT_TRUE(
      preferences::find_invalid_legacy_achievement("ghostship", {{"goal-1", 1}}, NOW, registry));
  EXPECT_TRUE(preferences::find_invalid_legacy_achievement("openmw", {{"goal-1", NOW + 86'400'001}},
                                                           NOW, registry));
}

}  // namespace
