/*
 * Writes automatic-progress journals as JSON text into a fresh data folder, loads them at a fixed
 * time and checks either the loaded state or the exact error text. Most rows go through unlock(),
 * which builds one evidence record, and load_text(), which writes the file and loads it with the
 * test achievement registry. The last test calls the loader without a registry argument, so its
 * rows run against the default one. Between them the tests cover a missing file, evidence and
 * binding rules, the limit on games, and detection times that lie in the future.
 */
#include "progress/automatic_progress_loading.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/core_fixtures.hpp"

namespace {

// Unix time in milliseconds, handed to the loader as the current time. Detection times in the
// tests are written relative to it, so no result depends on the real clock.
constexpr std::uint64_t NOW = 1'750'000'000'000;

// Builds one member of a game's unlock object, key included, so callers add the surrounding braces
// and any comma between members. The version goes in without quotes: passing 1 gives a JSON
// number, while passing "1" with its own quotes gives a JSON string, which is how the wrong-type
// row is made. Nothing is escaped, so arguments must be plain text.
std::string unlock(const std::string& achievement, const std::string& adapter,
                   const std::string& version, const std::string& digest,
                   std::uint64_t detected_at) {
  return "\"" + achievement + R"(":{"detectedAt":)" + std::to_string(detected_at) +
         R"(,"adapterId":")" + adapter + R"(","adapterVersion":)" + version + R"(,"saveSha256":")" +
         digest + "\"}";
}

// Writes the text under the journal's name and loads it back from that same path. A second call
// with the same folder targets the same file, which is why the tests build a new folder for each
// text.
Result<progress::AutomaticProgressState> load_text(const test_support::DataFolderFixture& folder,
                                                   const std::string& text) {
  folder.write("automatic-progress-v1.json", text);
  return progress::load_automatic_progress(folder / "automatic-progress-v1.json", NOW,
                                           std::chrono::steady_clock::time_point{},
                                           test_support::test_achievement_registry());
}

TEST(LoadAutomaticProgress, MissingFileGivesTheEmptyJournalAndWritesNothing) {
  test_support::DataFolderFixture folder;
  auto state = progress::load_automatic_progress(folder / "automatic-progress-v1.json", NOW, {},
                                                 test_support::test_achievement_registry());
  ASSERT_TRUE(state) << state.error();
  // A missing file is not an error: the result equals a default-constructed document, and the
  // backoff starts at 30 seconds.
  EXPECT_EQ(state->journal, progress::AutomaticProgressDocument{});
  EXPECT_EQ(state->sync_backoff_seconds, 30u);
  EXPECT_FALSE(state->scanning);
  EXPECT_EQ(state->cloud_message, "");
  // Loading must not create the file as a side effect, so a start without any progress leaves the
  // folder as it was.
  EXPECT_FALSE(std::filesystem::exists(folder / "automatic-progress-v1.json"));
}

TEST(LoadAutomaticProgress, UnlockAndBindingRules) {
  const std::string ok(64, 'a');
  struct Case {
    const char* name;
    std::string text;
    const char* expected;  // nullptr: loads
  };
  // The rows keep pointers into this string through c_str(), so it has to outlive the table and
  // stay unchanged while the rows are in use.
  const std::string evidence = "Invalid automatic-achievement evidence record.";
  // The failing rows fall into three groups with different texts: a wrong JSON type gives the
  // general "could not be read" message, a wrong value in an unlock gives the evidence message,
  // and a bad folder gives the source message. Where both an unlock and a binding are bad, the
  // unlock's message wins, even though the binding comes first in the text.
  const Case cases[] = {
      {"empty object", "{}", nullptr},
      {"upper-case digest",
       R"({"unlocked":{"openmw":{)" +
           unlock("auto-first-save", "openmw-esm", "1", std::string(64, 'F'), 1) + "}}}",
       nullptr},
      {"63-digit digest",
       R"({"unlocked":{"openmw":{)" +
           unlock("auto-first-save", "openmw-esm", "1", std::string(63, 'a'), 1) + "}}}",
       evidence.c_str()},
      {"digest with a g",
       R"({"unlocked":{"openmw":{)" +
           unlock("auto-first-save", "openmw-esm", "1", std::string(63, 'a') + "g", 1) + "}}}",
       evidence.c_str()},
      {"legacy id as automatic unlock",
       R"({"unlocked":{"openmw":{)" + unlock("goal-1", "openmw-esm", "1", ok, 1) + "}}}",
       evidence.c_str()},
      {"wrong adapter",
       R"({"unlocked":{"openmw":{)" + unlock("auto-first-save", "other", "1", ok, 1) + "}}}",
       evidence.c_str()},
      {"wrong adapter version",
       R"({"unlocked":{"openmw":{)" + unlock("auto-first-save", "openmw-esm", "2", ok, 1) + "}}}",
       evidence.c_str()},
      {"game without series",
       R"({"unlocked":{"ghostship":{)" + unlock("auto-x", "g", "1", ok, 1) + "}}}",
       evidence.c_str()},
      {"empty unlocks of an unknown game", R"({"unlocked":{"unknown-game":{}}})", nullptr},
      {"version 2", R"({"version":2})",
       "Unsupported automatic-achievement journal. Keep a copy before repairing it."},
      {"relative binding", R"({"sources":{"openmw":"saves"}})",
       "Invalid game-progress source record."},
      {"binding of a game without adapter", R"({"sources":{"devilutionx":"/saves"}})",
       "Invalid game-progress source record."},
      {"unlock errors before binding errors",
       R"({"sources":{"openmw":"saves"},"unlocked":{"openmw":{)" +
           unlock("auto-first-save", "other", "1", ok, 1) + "}}}",
       evidence.c_str()},
      {"adapter version as text",
       R"({"unlocked":{"openmw":{)" + unlock("auto-first-save", "openmw-esm", "\"1\"", ok, 1) +
           "}}}",
       "Local data could not be read. Keep a copy before repairing it."},
      {"sources null", R"({"sources":null})",
       "Local data could not be read. Keep a copy before repairing it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::DataFolderFixture folder;
    auto state = load_text(folder, c.text);
    if (c.expected == nullptr) {
      EXPECT_TRUE(state) << state.error();
    } else {
      // Stops the test on an unexpected success, since the next line reads the error, which a
      // loaded state does not have.
      ASSERT_FALSE(state);
      EXPECT_EQ(state.error(), c.expected);
    }
  }
}

TEST(LoadAutomaticProgress, HundredGamesLoadAndOneMoreIsRefused) {
  // Both sides of the limit: 100 games load and 101 are refused. Every game has an empty unlock
  // object, which is accepted even for unknown ids, so the count is the one thing that can fail
  // here.
  for (int games : {100, 101}) {
    std::string text = R"({"unlocked":{)";
    for (int i = 0; i < games; ++i)
      text += (i ? "," : "") + std::string("\"g-") + std::to_string(i) + "\":{}";
    text += "}}";
    test_support::DataFolderFixture folder;
    auto state = load_text(folder, text);
    EXPECT_EQ(state.has_value(), games == 100);
  }
}

TEST(LoadAutomaticProgress, DetectionTimeFarAheadIsBroughtBackToNow) {
  test_support::DataFolderFixture folder;
  // One record lies five days ahead and the other exactly one day, 86'400'000 ms. The first is
  // pulled back to NOW, while the second sits on the allowed edge and keeps its time. Loading
  // succeeds either way, because a late time is corrected and not refused.
  auto state = load_text(folder, R"({"unlocked":{"openmw":{)" +
                                     unlock("auto-first-save", "openmw-esm", "1",
                                            std::string(64, 'a'), NOW + 5 * 86'400'000ull) +
                                     "," +
                                     unlock("auto-level-10", "openmw-esm", "1",
                                            std::string(64, 'a'), NOW + 86'400'000ull) +
                                     "}}}");
  ASSERT_TRUE(state) << state.error();
  const auto& unlocks = state->journal->unlocked.at("openmw");
  EXPECT_EQ(unlocks.at("auto-first-save").detected_at, NOW);
  EXPECT_EQ(unlocks.at("auto-level-10").detected_at, NOW + 86'400'000ull);
}

TEST(LoadAutomaticProgress, RowsAgainstTheBundledRegistry) {
  const std::string digest(64, 'b');
  const std::string day_ahead = std::to_string(NOW + 86'400'000);
  // A failing row leaves detected_at at 0, and the loop does not read it in that case.
  const struct {
    const char* name;
    std::string text;
    const char* failure;          // nullptr: loads
    std::uint64_t detected_at;    // as loaded
  } cases[] = {
      {"legacy id", R"({"unlocked":{"openmw":{)" + unlock("goal-1", "openmw-esm", "1", digest, 1) + "}}}",
       "Invalid automatic-achievement evidence record.", 0},
      {"binding of a game without reader", R"({"sources":{"devilutionx":"/saves/diablo"}})",
       "Invalid game-progress source record.", 0},
      {"a day ahead", R"({"unlocked":{"openmw":{)" +
           unlock("auto-level-2", "openmw-esm", "1", digest, NOW + 86'400'000) + "}}}",
       nullptr, NOW + 86'400'000},
      {"a day and a millisecond ahead", R"({"unlocked":{"openmw":{)" +
           unlock("auto-level-2", "openmw-esm", "1", digest, NOW + 86'400'001) + "}}}",
       nullptr, NOW},
  };
  // The two time rows pin the edge to the millisecond: NOW + 86'400'000 is kept as it is, and one
  // millisecond more comes back as NOW itself, not as the edge value.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::DataFolderFixture folder;
    folder.write("automatic-progress-v1.json", c.text);
    // The registry argument is left out on purpose here, so the ids and adapters in the rows must
    // exist in the default registry.
    auto state = progress::load_automatic_progress(folder / "automatic-progress-v1.json", NOW, {});
    if (c.failure) {
      ASSERT_FALSE(state);
      EXPECT_EQ(state.error(), c.failure);
    } else {
      ASSERT_TRUE(state) << state.error();
      EXPECT_EQ(state->journal->unlocked.at("openmw").at("auto-level-2").detected_at,
                c.detected_at);
    }
  }
}

}  // namespace
