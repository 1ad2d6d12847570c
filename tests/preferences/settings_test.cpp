/*
 * Pins three layers of the settings: their JSON form, the rules a readable value must still meet,
 * and the decision whether downloads may run at a given minute. Reading checks types, integer
 * widths and duplicate keys, and fills absent fields from the defaults. Validation then narrows
 * the values, since a number such as 1440 fits its integer type but is no minute of a day. The
 * download tests take settings as given and do not validate them first. Error texts are compared
 * literally in both the reading and the validation tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/record.hpp"
#include "preferences/collection.hpp"
#include "preferences/settings.hpp"
#include "support/record_reading.hpp"

namespace {

using preferences::Settings;
using test_support::read_error;
using test_support::read_or_fail;

// Folds success and failure into one string, so a single EXPECT_EQ covers both and prints the
// error text when a case goes wrong.
std::string outcome(const Status& s) {
  return s ? std::string("ok") : s.error();
}

TEST(SettingsFormat, DefaultsAndTheirWrittenForm) {
  const Settings d = preferences::default_settings();
  // Compares the raw text rather than parsed values, so the camel-case key names and their order
  // are fixed too. The array form below relies on that same order.
  EXPECT_EQ(json::write_text(d, json::Form::compact).value(),
            R"({"homeShelves":["recent","pinned","featured"],"offline":true,"view":"grid",)"
            R"("sort":"title","density":"comfortable","pauseDownloadsWhilePlaying":true,)"
            R"("checkUpdatesOnStart":false,"downloadLimitKib":0,"downloadSchedule":false,)"
            R"("downloadStart":0,"downloadEnd":360})");
  // An empty object and an empty array both leave every field to its default.
  EXPECT_EQ(read_or_fail<Settings>("{}"), d);
  EXPECT_EQ(read_or_fail<Settings>("[]"), d);
}

TEST(SettingsFormat, MissingKeysTakeTheDefaultsNotEarlierValues) {
  // What save_settings receives when the page sends only the view.
  auto s = json::from_value<Settings>(json::Value::parse(R"({"view":"list"})")).value();
  // Built from the defaults with one change, so the comparison covers the ten fields the page did
  // not send as well.
  Settings expected = preferences::default_settings();
  expected.view = "list";
  EXPECT_EQ(s, expected);
  EXPECT_TRUE(s.offline);
  // The array form in declaration order.
  s = read_or_fail<Settings>(R"([["pinned"],false,"list"])");
  // Three elements fill the first three fields; the fourth, sort, has no element and falls back to
  // "title". The value false for offline differs from its default, which shows the element was
  // really read.
  EXPECT_EQ(s.home_shelves, std::vector<std::string>{"pinned"});
  EXPECT_FALSE(s.offline);
  EXPECT_EQ(s.view, "list");
  EXPECT_EQ(s.sort, "title");
}

// The upper bounds come from the integer types: 65536 is one more than a u16 holds and 4294967296
// one more than a u32. The array case has 12 elements for a struct of 11 fields, so the last one
// has nowhere to go. An explicit null is refused, unlike an absent key.
TEST(SettingsFormat, RefusesWrongTypesAndWidths) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"offline":null})", "invalid type: null, expected a boolean"},
      {R"({"homeShelves":null})", "invalid type: null, expected a sequence"},
      {R"({"homeShelves":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"view":null})", "invalid type: null, expected a string"},
      {R"({"downloadStart":70000})", "invalid value: integer `70000`, expected u16"},
      {R"({"downloadEnd":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"downloadEnd":-1})", "invalid value: integer `-1`, expected u16"},
      {R"({"downloadLimitKib":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"downloadLimitKib":0.5})", "invalid type: floating point `0.5`, expected u32"},
      {R"({"offline":true,"offline":false})", "duplicate field `offline`"},
      {R"([[],true,"grid","title","comfortable",true,false,0,false,0,360,1])",
       "invalid length 12, expected fewer elements in array"},
      {R"("grid")", R"(invalid type: string "grid", expected struct Settings)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<Settings>(c.text), c.error);
  }
  // The largest u32 is still readable. The far lower limit of 1'048'576 belongs to validation, not
  // to reading.
  EXPECT_EQ(read_error<Settings>(R"({"downloadLimitKib":4294967295})"), "accepted");
}

// Minutes of the day run from 0 to 1439, so 1440 is refused at either end of the window although a
// u16 holds it. Names are matched exactly, which is why "Grid" fails.
TEST(SettingsValidity, DisplayRules) {
  const std::string bad = "Unsupported display preference.";
  const struct {
    const char* what;
    // A plain function pointer is enough because none of the edits captures anything.
    void (*edit)(Settings&);
    bool ok;
  } cases[] = {
      {"defaults", [](Settings&) {}, true},
      {"list view", [](Settings& s) { s.view = "list"; }, true},
      {"unknown view", [](Settings& s) { s.view = "tiles"; }, false},
      {"view in capitals", [](Settings& s) { s.view = "Grid"; }, false},
      {"each sort", [](Settings& s) { s.sort = "playtime"; }, true},
      {"added sort", [](Settings& s) { s.sort = "added"; }, true},
      {"recent sort", [](Settings& s) { s.sort = "recent"; }, true},
      {"unknown sort", [](Settings& s) { s.sort = "size"; }, false},
      {"compact density", [](Settings& s) { s.density = "compact"; }, true},
      {"empty density", [](Settings& s) { s.density = ""; }, false},
      {"limit at its bound", [](Settings& s) { s.download_limit_kib = 1'048'576; }, true},
      {"limit above", [](Settings& s) { s.download_limit_kib = 1'048'577; }, false},
      {"end 1439", [](Settings& s) { s.download_end = 1439; }, true},
      {"end 1440", [](Settings& s) { s.download_end = 1440; }, false},
      {"start 1440", [](Settings& s) { s.download_start = 1440; }, false},
      {"equal ends, schedule off", [](Settings& s) { s.download_start = s.download_end = 100; },
       true},
      {"equal ends, schedule on",
       [](Settings& s) {
         s.download_schedule = true;
         s.download_start = s.download_end = 100;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New defaults for each case keep one edit from leaking into the next.
    Settings s = preferences::default_settings();
    c.edit(s);
    EXPECT_EQ(outcome(preferences::validate_display_settings(s)), c.ok ? "ok" : bad);
  }
}

TEST(SettingsValidity, HomeShelves) {
  const std::string bad = "Choose existing home shelves without repeating them.";
  const std::vector<preferences::Collection> collections = {
      {"collection-1", "One", "mint", std::nullopt}};
  // Replaces the shelves of otherwise default settings and checks them against the single
  // collection above, so "collection-2" names nothing.
  const auto check = [&](std::vector<std::string> shelves) {
    Settings s = preferences::default_settings();
    s.home_shelves = std::move(shelves);
    return outcome(preferences::validate_home_shelves(s, collections));
  };
  // Showing no shelves at all is a valid choice.
  EXPECT_EQ(check({}), "ok");
  EXPECT_EQ(check({"recent", "pinned", "featured", "play-next", "collection-1"}), "ok");
  EXPECT_EQ(check({"recent", "recent"}), bad);
  EXPECT_EQ(check({"collection-1", "collection-1"}), bad);
  EXPECT_EQ(check({"collection-2"}), bad);
  EXPECT_EQ(check({"Recent"}), bad);
  // 44 entries at most: the four built-ins and 40 collections.
  std::vector<preferences::Collection> many;
  std::vector<std::string> shelves = {"recent", "pinned", "featured", "play-next"};
  // Makes 41 collections, so shelves ends up with 4 + 41 = 45 entries, each naming something that
  // exists and none repeated.
  for (int i = 0; i < 41; ++i) {
    many.push_back({"c" + std::to_string(i), "n" + std::to_string(i), "mint", std::nullopt});
    shelves.push_back("c" + std::to_string(i));
  }
  Settings s = preferences::default_settings();
  // Takes the built-ins and c0 to c39, leaving out c40. The full list of 45 below is refused for
  // its length alone.
  s.home_shelves = std::vector<std::string>(shelves.begin(), shelves.begin() + 44);
  EXPECT_EQ(outcome(preferences::validate_home_shelves(s, many)), "ok");
  s.home_shelves = shelves;
  EXPECT_EQ(outcome(preferences::validate_home_shelves(s, many)), bad);
}

// The start minute belongs to the window and the end minute does not. When start is greater than
// end the window is open from start to midnight and again from midnight to end: for 1320 and 360,
// minute 1439 is in, 359 is in, 360 is out and 720 is out.
TEST(DownloadWindow, MinuteArithmetic) {
  const struct {
    std::uint16_t start, end;
    std::uint32_t minute;
    bool open;
  } cases[] = {
      // 22:00 to 06:00 wraps past midnight.
      {1320, 360, 1320, true},
      {1320, 360, 1439, true},
      {1320, 360, 0, true},
      {1320, 360, 359, true},
      {1320, 360, 360, false},
      {1320, 360, 1319, false},
      {1320, 360, 720, false},
      // 01:00 to 05:00 does not.
      {60, 300, 59, false},
      {60, 300, 60, true},
      {60, 300, 299, true},
      {60, 300, 300, false},
      // The default window, midnight to 06:00.
      {0, 360, 0, true},
      {0, 360, 1439, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end) + " at " +
                 std::to_string(c.minute));
    EXPECT_EQ(preferences::in_download_window(c.start, c.end, c.minute), c.open);
  }
}

TEST(DownloadWindow, OnlyTheScheduleRestricts) {
  Settings s = preferences::default_settings();
  s.download_start = 1320;
  s.download_end = 360;
  // Minute 720 is 12:00, outside the 22:00 to 06:00 window, and 1380 is 23:00, inside it. With the
  // schedule off noon is allowed all the same, so the window counts only once the schedule is on.
  platform::LocalTime noon{std::chrono::year{2026} / 12 / 15, 720};
  platform::LocalTime late{std::chrono::year{2026} / 12 / 15, 1380};
  EXPECT_TRUE(preferences::downloads_allowed_at(s, noon));
  s.download_schedule = true;
  EXPECT_FALSE(preferences::downloads_allowed_at(s, noon));
  EXPECT_TRUE(preferences::downloads_allowed_at(s, late));
}

}  // namespace
