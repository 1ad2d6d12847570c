/*
 * Checks how play history and discovery preferences are stored and which values are allowed. The
 * format tests read JSON text into records and compare the text written back, or the error, word
 * for word. The validity tests leave JSON out and hand built records to the validate functions.
 * These take the time, and for discovery the catalogue, as arguments, so limits such as one day
 * ahead can be hit exactly and no case depends on the real clock.
 */
#include <gtest/gtest.h>

// The tables name only the members a case sets; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <limits>
#include <set>
#include <string>

#include "json/record.hpp"
#include "preferences/activity.hpp"
#include "preferences/discovery.hpp"
#include "support/record_reading.hpp"

namespace {

using preferences::Activity;
using preferences::Discovery;
using preferences::PlaySession;
using test_support::read_error;
using test_support::read_or_fail;

constexpr std::uint64_t NOW = 1'700'000'000'000;
// One day in milliseconds, 24 * 60 * 60 * 1000, the same unit as NOW.
constexpr std::uint64_t DAY = 86'400'000;

// Folds a Status into one string, so that a single table column can hold either "ok" or the
// expected message.
std::string outcome(const Status& s) {
  return s ? std::string("ok") : s.error();
}

TEST(ActivityFormat, DefaultsAndNullableExitCode) {
  EXPECT_EQ(read_or_fail<Activity>("{}"), Activity{});
  // A record may also be an array that gives its members by position. Members left out at the end
  // keep their defaults, so an empty array equals an empty object.
  EXPECT_EQ(read_or_fail<Activity>("[]"), Activity{});
  EXPECT_EQ(
      json::write_text(Activity{}, json::Form::compact).value(),
      R"({"totalSeconds":0,"launches":0,"lastPlayed":0,"lastSessionSeconds":0,"sessions":[]})");
  // exitCode is the one member of a session that may be null, and it is written back as null, not
  // left out. A null for seconds is refused in the next test.
  const auto none = read_or_fail<PlaySession>(R"({"exitCode":null})");
  EXPECT_FALSE(none.exit_code.has_value());
  EXPECT_EQ(json::write_text(none, json::Form::compact).value(),
            R"({"startedAt":0,"endedAt":0,"seconds":0,"exitCode":null})");
  // By position: startedAt 1, endedAt 2, seconds 3, exitCode -1.
  const auto minus_one = read_or_fail<PlaySession>(R"([1,2,3,-1])");
  EXPECT_EQ(minus_one.exit_code, -1);
  EXPECT_EQ(json::write_text(minus_one, json::Form::compact).value(),
            R"({"startedAt":1,"endedAt":2,"seconds":3,"exitCode":-1})");
}

TEST(ActivityFormat, Refusals) {
  // The numbers lie just past their type: 2147483648 is one above the largest i32.
  // 18446744073709551616 is 2^64, too large for any u64, so it is read as floating point and the
  // error speaks of a wrong type, not a wrong value.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"exitCode":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"exitCode":-2147483649})", "invalid value: integer `-2147483649`, expected i32"},
      {R"({"seconds":null})", "invalid type: null, expected u64"},
      {R"({"startedAt":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"endedAt":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"seconds":1,"seconds":2})", "duplicate field `seconds`"},
      {R"([0,0,0,null,0])", "invalid length 5, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<PlaySession>(c.text), c.error);
  }
  // The lowest i32 itself is fine; one less is refused in the table above. "accepted" is what
  // read_error gives when the text was read without error.
  EXPECT_EQ(read_error<PlaySession>(R"({"exitCode":-2147483648})"), "accepted");
  EXPECT_EQ(read_error<Activity>(R"({"sessions":null})"),
            "invalid type: null, expected a sequence");
  EXPECT_EQ(read_error<Activity>(R"({"launches":1.5})"),
            "invalid type: floating point `1.5`, expected u64");
  // Activity has five members, so a sixth element is refused, and the message names the length of
  // the whole array.
  EXPECT_EQ(read_error<Activity>(R"([0,0,0,0,[],0])"),
            "invalid length 6, expected fewer elements in array");
}

TEST(ActivitySessions, NewestFirstAndAtMostThirty) {
  Activity a;
  // Each session's start is its turn in the loop, so the first and last entries show both the
  // order and which session was dropped.
  for (std::uint64_t i = 1; i <= 31; ++i) preferences::add_session(a, {i, i, 0, 0});
  ASSERT_EQ(a.sessions.size(), 30u);
  EXPECT_EQ(a.sessions.front().started_at, 31u);
  EXPECT_EQ(a.sessions.back().started_at, 2u);  // the oldest went
}

TEST(ActivitySessions, TotalsSaturate) {
  Activity a;
  // Adding 5 to this total would wrap round to 3; it has to stop at the maximum instead.
  a.total_seconds = std::numeric_limits<std::uint64_t>::max() - 1;
  preferences::add_play_seconds(a, 5);
  EXPECT_EQ(a.total_seconds, std::numeric_limits<std::uint64_t>::max());
}

TEST(ActivityValidity, Table) {
  const std::string bad = "Invalid play history.";
  const auto with_session = [](PlaySession s) {
    Activity a;
    a.sessions.push_back(s);
    return a;
  };
  Activity thirty, thirty_one;
  // Sessions with default values are valid in themselves, so the count alone decides these two
  // cases.
  thirty.sessions.resize(30);
  thirty_one.sessions.resize(31);
  // The cap of 315,360,000 seconds equals 3,650 days and holds for the total and for a single
  // session alike. A session may start after NOW as long as it does not end before it starts and
  // ends within one day of NOW. The total is not compared with the sessions: a session at the cap
  // passes beside a total of 0.
  const struct {
    const char* what;
    std::string key;
    Activity activity;
    std::string result;
  } cases[] = {
      {"empty", "a", {}, "ok"},
      {"malformed key", "A", {}, bad},
      {"empty key", "", {}, bad},
      {"key of 101", std::string(101, 'a'), {}, bad},
      {"key of 100", std::string(100, 'a'), {}, "ok"},
      {"total at the cap", "a", Activity{.total_seconds = 315'360'000}, "ok"},
      {"total over the cap", "a", Activity{.total_seconds = 315'360'001}, bad},
      {"last played a day ahead", "a", Activity{.last_played = NOW + DAY}, "ok"},
      {"last played beyond", "a", Activity{.last_played = NOW + DAY + 1}, bad},
      {"30 sessions", "a", thirty, "ok"},
      {"31 sessions", "a", thirty_one, bad},
      {"ended before it started", "a", with_session({10, 9, 0, 0}), bad},
      {"ended a day ahead", "a", with_session({0, NOW + DAY, 0, 0}), "ok"},
      {"ended beyond", "a", with_session({0, NOW + DAY + 1, 0, 0}), bad},
      {"started ahead, ended in bounds", "a", with_session({NOW + 5, NOW + 6, 0, 0}), "ok"},
      {"session at the cap", "a", with_session({0, 0, 315'360'000, std::nullopt}), "ok"},
      {"session over the cap", "a", with_session({0, 0, 315'360'001, std::nullopt}), bad},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(preferences::validate_activity(c.key, c.activity, NOW)), c.result);
  }
}

TEST(DiscoveryFormat, DefaultsIncludeDevelopment) {
  const auto d = read_or_fail<Discovery>("{}");
  // This is the only default that is neither false, zero nor empty, so a reader that merely
  // cleared the record would get it wrong.
  EXPECT_TRUE(d.include_development);
  EXPECT_EQ(d, Discovery{});
  EXPECT_EQ(read_or_fail<Discovery>("[]"), Discovery{});
  EXPECT_EQ(json::write_text(d, json::Form::compact).value(),
            R"({"includeDevelopment":true,"managedOnly":false,"platform":"","excludedGenres":[],)"
            R"("queue":[],"cursor":0,"visited":[],"batch":0,"startedAt":0})");
  // The first position is includeDevelopment; the other eight members keep their defaults.
  EXPECT_FALSE(read_or_fail<Discovery>("[false]").include_development);
}

TEST(DiscoveryFormat, Refusals) {
  // batch is a u32, so 4294967296, which is 2^32, is already too large, while cursor is a u64. The
  // last case has ten elements for nine members.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"batch":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"includeDevelopment":null})", "invalid type: null, expected a boolean"},
      {R"({"queue":"a"})", R"(invalid type: string "a", expected a sequence)"},
      {R"({"cursor":-1})", "invalid value: integer `-1`, expected u64"},
      {R"({"platform":"a","platform":"b"})", "duplicate field `platform`"},
      {R"([true,false,"",[],[],0,[],0,0,0])",
       "invalid length 10, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_error<Discovery>(c.text), c.error);
  }
}

preferences::DiscoveryCatalogue small_catalogue() {
  // Static, so the set is built once and outlives the returned catalogue, whose lambda uses it
  // without a capture. The transparent std::less<> allows a lookup by string_view without making a
  // string. With 1,100 ids, the 1,001 visited ones are all known, so that case can fail only on
  // its length.
  static const std::set<std::string, std::less<>> projects = [] {
    std::set<std::string, std::less<>> s;
    for (int i = 0; i < 1100; ++i) s.insert("p" + std::to_string(i));
    return s;
  }();
  return {[](std::string_view id) { return projects.contains(id); },
          [](std::string_view o) { return o == "Nintendo 64" || o == "PlayStation 2"; },
          [](std::string_view g) { return g == "Racing" || g == "Platformer"; }};
}

// ids(0, 3) gives p0, p1 and p2. To stay known to small_catalogue, from + count must not exceed
// 1,100.
std::vector<std::string> ids(int from, int count) {
  std::vector<std::string> out;
  for (int i = from; i < from + count; ++i) out.push_back("p" + std::to_string(i));
  return out;
}

TEST(DiscoveryValidity, Table) {
  const std::string limits = "Invalid discovery preferences.";
  const std::string projects = "Discovery contains an unknown or repeated project.";
  const std::string genres = "Discovery genres must be unique.";
  // Both lists repeat one genre. A hundred pass the count and fail as repeated; 101 already fail
  // on the count.
  std::vector<std::string> hundred_genres(100, "Racing"), many_genres(101, "Racing");
  // The cursor may equal the queue's length, which means finished: 12 of 12 passes, 13 does not.
  // Checks run in the order limits, projects, genres, and a case that breaks two rules gets the
  // message of the earlier one. An unknown platform or genre counts as a broken limit; only a
  // repeated genre has the genre message. Ids must be unique within queue and within visited, not
  // across both.
  const struct {
    const char* what;
    Discovery d;
    std::string result;
  } cases[] = {
      {"default", {}, "ok"},
      {"queue of 12 finished", {.queue = ids(0, 12), .cursor = 12}, "ok"},
      {"cursor beyond the queue", {.queue = ids(0, 12), .cursor = 13}, limits},
      {"queue of 13", {.queue = ids(0, 13)}, limits},
      {"empty queue, cursor 0", {.cursor = 0}, "ok"},
      {"visited 1,000", {.visited = ids(0, 1000)}, "ok"},
      {"visited 1,001", {.visited = ids(0, 1001)}, limits},
      {"batch 1,000,000", {.batch = 1'000'000}, "ok"},
      {"batch 1,000,001", {.batch = 1'000'001}, limits},
      {"started a day ahead", {.started_at = NOW + DAY}, "ok"},
      {"started beyond", {.started_at = NOW + DAY + 1}, limits},
      {"known platform", {.platform = "Nintendo 64"}, "ok"},
      {"unknown platform", {.platform = "Amiga"}, limits},
      {"unknown genre", {.excluded_genres = {"Racing", "Puzzle"}}, limits},
      {"101 genres", {.excluded_genres = many_genres}, limits},
      {"repeated genre", {.excluded_genres = {"Racing", "Racing"}}, genres},
      {"100 repeated genres", {.excluded_genres = hundred_genres}, genres},
      {"unknown project in the queue", {.queue = {"p1", "nope"}}, projects},
      {"malformed project", {.queue = {"P1"}}, projects},
      {"repeated in the queue", {.queue = {"p1", "p1"}}, projects},
      {"repeated in visited", {.visited = {"p2", "p2"}}, projects},
      {"same id in queue and visited", {.queue = {"p1"}, .visited = {"p1"}}, "ok"},
      {"limits before projects", {.queue = {"nope"}, .batch = 2'000'000}, limits},
      {"projects before genres",
       {.excluded_genres = {"Racing", "Racing"}, .visited = {"x"}},
       projects},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(preferences::validate_discovery(c.d, small_catalogue(), NOW)), c.result);
  }
}

}  // namespace
