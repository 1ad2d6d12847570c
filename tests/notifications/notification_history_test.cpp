/*
 * Pins down how the notification history is stored as JSON and which histories count as valid. The
 * format tests read text into a NotificationHistory and compare what is written back, or compare
 * the exact error of a refused read. The validity tests build a history in memory, change it and
 * hold the outcome of validate_notification_history against "ok" or the INVALID text. The clock
 * test calls clamp_stored_times before validating, because clamping is what brings times too far
 * ahead back within the limits. The time is passed in as NOW throughout, so no result depends on
 * the machine's clock.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/record.hpp"
#include "notifications/notification_history.hpp"
#include "support/record_reading.hpp"

namespace {

using notifications::Notice;
using notifications::NotificationHistory;
using test_support::read_error;
using test_support::read_or_fail;

// All three constants are in milliseconds: 24 times HOUR is DAY. NOW equals the fixture's
// createdAt, so that notice is exactly zero milliseconds old when it is validated.
constexpr std::uint64_t NOW = 1'700'000'000'000;
constexpr std::uint64_t DAY = 86'400'000;
constexpr std::uint64_t HOUR = 3'600'000;
// The refusals tested here share this one text, so a failure never tells which rule was broken. A
// new case should therefore break one rule only, or it proves nothing about the rule it names.
const std::string INVALID = "Notification history is invalid. Keep a copy before repairing it.";

// Folds success and failure into one string, so a failed comparison prints the error text instead
// of a bare false.
std::string outcome(const Status& s) {
  return s ? std::string("ok") : s.error();
}

// A 64-digit id made from a number, so ids in a test are distinct and readable.
std::string hex_id(std::size_t n) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string id(64, '0');
  // Fills in hex digits from the right end: 200 puts '8' at index 63 and 'c' at index 62, giving
  // an id that ends in "c8". For 0 the loop does not run and the id stays all zeros.
  for (std::size_t i = 63; n > 0; --i, n /= 16) id[i] = digits[n % 16];
  return id;
}

// The values are matched to the fields by position, so reordering the struct would silently shift
// them. Only the id depends on n, and the result passes validation unchanged, as the "a plain
// history" case below shows.
Notice notice(std::size_t n) {
  return {hex_id(n), "downloads", "game", "Installed", "The download finished.", NOW, 0};
}

// Indentation and key order are part of the test, because the written text must match this one
// byte for byte. In a raw string \t and \n stay JSON escapes, while "Línea" stands as plain UTF-8,
// and the id ending in "AB" must keep its upper case.
constexpr std::string_view FIXTURE = R"({
  "version": 1,
  "initialized": true,
  "seen": [
    "00000000000000000000000000000000000000000000000000000000000000AB",
    "0000000000000000000000000000000000000000000000000000000000000001"
  ],
  "items": [
    {
      "id": "0000000000000000000000000000000000000000000000000000000000000001",
      "category": "updates",
      "gameId": "some-game",
      "title": "New release\twith a tab",
      "message": "Línea uno\nline two",
      "createdAt": 1700000000000,
      "readAt": 0
    }
  ],
  "enabled": {
    "achievements": false,
    "downloads": true,
    "updates": false
  }
})";

TEST(NotificationHistoryFormat, FixtureRoundTripsByteForByteAndIsValid) {
  EXPECT_EQ(test_support::pretty_round_trip<NotificationHistory>(FIXTURE), FIXTURE);
  // Validating the same text shows that an upper-case id, a tab in a title and a line feed in a
  // message are allowed by the rules as well as by the reader.
  EXPECT_EQ(outcome(notifications::validate_notification_history(
                read_or_fail<NotificationHistory>(FIXTURE), NOW)),
            "ok");
}

TEST(NotificationHistoryFormat, DefaultsOfAnEmptyDocument) {
  // Top-level fields may be absent and then take their defaults, in the object form and in the
  // array form alike. The fields of a notice may not, as the "missing field" cases in Refusals
  // show.
  const auto h = read_or_fail<NotificationHistory>("{}");
  EXPECT_EQ(h, notifications::default_notification_history());
  EXPECT_EQ(read_or_fail<NotificationHistory>("[]"), h);
  EXPECT_EQ(json::write_text(h, json::Form::compact).value(),
            R"({"version":1,"initialized":false,"seen":[],"items":[],)"
            R"("enabled":{"achievements":true,"downloads":true,"updates":true}})");
  EXPECT_EQ(outcome(notifications::validate_notification_history(h, NOW)), "ok");
}

TEST(NotificationHistoryFormat, EnabledIsWrittenInKeyOrderAndKeepsALaterRepeat) {
  const auto h = read_or_fail<NotificationHistory>(
      R"({"enabled":{"updates":true,"downloads":true,"achievements":true,"updates":false}})");
  // The input gives "updates" twice, true and then false, and the later value stands. A repeated
  // struct field such as `initialized` is refused instead, because only the switches are read as a
  // map.
  EXPECT_FALSE(h.enabled.at("updates"));
  const auto text = json::write_text(h, json::Form::compact).value();
  EXPECT_NE(text.find(R"("enabled":{"achievements":true,"downloads":true,"updates":false})"),
            std::string::npos);
}

TEST(NotificationHistoryFormat, Refusals) {
  // Six of a notice's seven fields, without braces, so that a case can close the object at once to
  // leave out `readAt` or append one or two of its own.
  const std::string full_notice =
      R"("id":"a","category":"downloads","gameId":"g","title":"t","message":"m","createdAt":1)";
  // Notices in array form are tried with 0, 6 and 8 values: too few names the struct and its 7
  // elements, while one too many has a wording of its own.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"items":[{)" + full_notice + "}]}", "missing field `readAt`"},
      {R"({"items":[{"category":"downloads"}]})", "missing field `id`"},
      {R"({"items":[[]]})", "invalid length 0, expected struct Notice with 7 elements"},
      {R"({"items":[["a","b","c","d","e",1]]})",
       "invalid length 6, expected struct Notice with 7 elements"},
      {R"({"items":[["a","b","c","d","e",1,0,0]]})",
       "invalid length 8, expected fewer elements in array"},
      {R"({"items":[{)" + full_notice + R"(,"readAt":null}]})", "invalid type: null, expected u64"},
      {R"({"items":[{)" + full_notice + R"(,"readAt":0,"readAt":0}]})", "duplicate field `readAt`"},
      {R"({"seen":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"enabled":{"downloads":1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"enabled":null})", "invalid type: null, expected a map"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
      {R"({"initialized":true,"initialized":true})", "duplicate field `initialized`"},
      {R"([1,false,[],[],{},0])", "invalid length 6, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct Document"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<NotificationHistory>(c.text), c.error);
  }
  // A notice given in the array form with all seven values reads.
  EXPECT_EQ(read_error<NotificationHistory>(R"({"items":[["a","b","c","d","e",1,0]]})"),
            "accepted");
}

TEST(NotificationHistoryValidity, Limits) {
  const auto check = [](const NotificationHistory& h) {
    return outcome(notifications::validate_notification_history(h, NOW));
  };
  NotificationHistory h;
  // Each notice gets its own id, since a repeated id would make the history invalid before the
  // limit of 200 came into play.
  for (std::size_t i = 0; i < 200; ++i) h.items.push_back(notice(i));
  EXPECT_EQ(check(h), "ok");
  h.items.push_back(notice(200));
  EXPECT_EQ(check(h), INVALID);

  // Starts over, as the 201 notices left from above would keep the history invalid whatever the
  // seen list held.
  h = {};
  for (std::size_t i = 0; i < 4000; ++i) h.seen.push_back(hex_id(i));
  EXPECT_EQ(check(h), "ok");
  h.seen.push_back(hex_id(4000));
  EXPECT_EQ(check(h), INVALID);
}

TEST(NotificationHistoryValidity, Rules) {
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; NOW, DAY and HOUR
    // are namespace constants and need no capture.
    void (*edit)(NotificationHistory&);
    bool ok;
  } cases[] = {
      {"a plain history", [](NotificationHistory&) {}, true},
      {"version 2", [](NotificationHistory& h) { h.version = 2; }, false},
      {"version 0", [](NotificationHistory& h) { h.version = 0; }, false},
      {"all switches off",
       [](NotificationHistory& h) {
         // Changes the values but not the keys: validation fixes which switches exist, not how
         // they are set.
         for (auto& [k, v] : h.enabled) v = false;
       },
       true},
      {"a fourth switch", [](NotificationHistory& h) { h.enabled["news"] = true; }, false},
      {"no updates switch", [](NotificationHistory& h) { h.enabled.erase("updates"); }, false},
      {"a switch renamed",
       [](NotificationHistory& h) {
         // One key out and one in leaves the count at three, so this case fails only if the names
         // themselves are compared, case included.
         h.enabled.erase("updates");
         h.enabled["Updates"] = true;
       },
       false},
      {"upper-case seen id", [](NotificationHistory& h) { h.seen = {std::string(64, 'A')}; }, true},
      {"63-digit seen id", [](NotificationHistory& h) { h.seen = {std::string(63, 'a')}; }, false},
      {"non-hex seen id", [](NotificationHistory& h) { h.seen = {std::string(64, 'g')}; }, false},
      {"seen id twice",
       [](NotificationHistory& h) {
         h.seen = {hex_id(1), hex_id(1)};
       },
       false},
      {"two notices with one id",
       [](NotificationHistory& h) { h.items.push_back(h.items.front()); }, false},
      {"upper-case notice id", [](NotificationHistory& h) { h.items[0].id = std::string(64, 'F'); },
       true},
      {"63-digit notice id", [](NotificationHistory& h) { h.items[0].id = std::string(63, 'f'); },
       false},
      {"unknown category", [](NotificationHistory& h) { h.items[0].category = "news"; }, false},
      {"achievements category",
       [](NotificationHistory& h) { h.items[0].category = "achievements"; }, true},
      {"empty game id", [](NotificationHistory& h) { h.items[0].game_id = ""; }, false},
      {"game id of 101", [](NotificationHistory& h) { h.items[0].game_id = std::string(101, 'a'); },
       false},
      {"game id of 100", [](NotificationHistory& h) { h.items[0].game_id = std::string(100, 'a'); },
       true},
      {"upper-case game id", [](NotificationHistory& h) { h.items[0].game_id = "Game"; }, false},
      {"title of 180", [](NotificationHistory& h) { h.items[0].title = std::string(180, 't'); },
       true},
      {"title of 181", [](NotificationHistory& h) { h.items[0].title = std::string(181, 't'); },
       false},
      {"title with a carriage return", [](NotificationHistory& h) { h.items[0].title = "a\rb"; },
       false},
      {"title with a tab", [](NotificationHistory& h) { h.items[0].title = "a\tb"; }, true},
      {"message with U+0085", [](NotificationHistory& h) { h.items[0].message = "a\xc2\x85"; },
       false},
      {"message of 800", [](NotificationHistory& h) { h.items[0].message = std::string(800, 'm'); },
       true},
      {"message of 801", [](NotificationHistory& h) { h.items[0].message = std::string(801, 'm'); },
       false},
      {"created an hour ahead", [](NotificationHistory& h) { h.items[0].created_at = NOW + HOUR; },
       true},
      {"created two days ahead",
       [](NotificationHistory& h) { h.items[0].created_at = NOW + 2 * DAY; }, false},
      {"read a day ahead", [](NotificationHistory& h) { h.items[0].read_at = NOW + DAY; }, true},
      {"read beyond", [](NotificationHistory& h) { h.items[0].read_at = NOW + DAY + 1; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NotificationHistory h;
    // The edits reach into items[0] and items.front(), so a valid notice has to be there before
    // any of them runs. The history is built anew for each case, so no edit carries over to the
    // next.
    h.items.push_back(notice(1));
    c.edit(h);
    EXPECT_EQ(outcome(notifications::validate_notification_history(h, NOW)), c.ok ? "ok" : INVALID);
  }
}

TEST(NotificationHistoryClock, TimesFarAheadLoadAsNow) {
  NotificationHistory h;
  h.items = {notice(1), notice(2)};
  h.items[0].created_at = NOW + 2 * DAY;
  // One millisecond past the allowed day, the smallest step that must be clamped. The second
  // notice, at exactly NOW + DAY, sits on the limit and must keep its time.
  h.items[0].read_at = NOW + DAY + 1;
  h.items[1].created_at = NOW + DAY;
  notifications::clamp_stored_times(h, NOW);
  EXPECT_EQ(h.items[0].created_at, NOW);
  EXPECT_EQ(h.items[0].read_at, NOW);
  EXPECT_EQ(h.items[1].created_at, NOW + DAY);
  // Clamping and validation have to agree on the limit; if clamping let through a time that
  // validation refuses, the whole history would be refused for it.
  EXPECT_EQ(outcome(notifications::validate_notification_history(h, NOW)), "ok");
}

}  // namespace
