#include "app/snapshot.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ensure_known_game.hpp"
#include "core/load_core_documents.hpp"
#include "json/reader.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"

namespace {

constexpr std::int64_t NOW_MS = 1'750'000'000'000;

std::vector<std::string> keys_of(const json::Value& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json::members(object)) keys.push_back(key);
  return keys;
}

struct Fixture {
  test_support::DataFolderFixture folder;
  test_support::FakeClock clock;
  std::unique_ptr<runtime::Store<runtime::Core>> store;

  Fixture() {
    clock.set_unix_millis(NOW_MS);
    runtime::CoreLoadOptions options;
    options.clock = &clock;
    options.achievement_registry = &test_support::test_achievement_registry();
    auto core = runtime::load_core_documents(folder.path(), options);
    if (!core) throw std::runtime_error(core.error());
    store = std::make_unique<runtime::Store<runtime::Core>>(std::move(*core));
  }

  runtime::Core& core() { return **store->lock(); }

  json::Value take(std::optional<bool> include_releases) {
    auto text = app::snapshot(*store, include_releases, clock);
    if (!text) throw std::runtime_error(text.error());
    auto value = json::parse(*text);
    if (!value) throw std::runtime_error(value.error());
    return *value;
  }
};

TEST(Snapshot, WritesTheStateDocumentKeysInOrder) {
  Fixture f;
  const auto state = f.take(true);
  EXPECT_EQ(keys_of(state),
            (std::vector<std::string>{"notifications", "notificationWarning", "automaticProgress",
                                      "entries", "preferences", "running", "downloads", "releases",
                                      "warning", "storage", "preparations"}));
  EXPECT_EQ(keys_of(state["notifications"]),
            (std::vector<std::string>{"version", "initialized", "seen", "items", "enabled"}));
  EXPECT_EQ(
      keys_of(state["automaticProgress"]),
      (std::vector<std::string>{"unlocked", "sources", "status", "scanning", "cloudMessage"}));
  // Without warnings: "" and null; with nothing running: [].
  EXPECT_EQ(state["warning"], "");
  EXPECT_TRUE(state["notificationWarning"].is_null());
  EXPECT_EQ(state["running"], json::Value::array());
  EXPECT_EQ(state["preparations"], json::Value::array());
  EXPECT_EQ(state["storage"], f.folder.path().string());
}

TEST(Snapshot, ReleasesAreNullOnlyWhenAskedWithout) {
  Fixture f;
  releases::ReleaseInfo release;
  release.game_id = "zz-only-here";
  release.release_id = 4;
  f.core().releases.releases["zz-only-here"] = release;

  EXPECT_TRUE(f.take(false)["releases"].is_null());
  for (std::optional<bool> include : {std::optional<bool>(true), std::optional<bool>()}) {
    const auto releases = f.take(include)["releases"];
    ASSERT_TRUE(releases.is_object());
    ASSERT_TRUE(releases.contains("zz-only-here"));
    EXPECT_EQ(releases["zz-only-here"]["releaseId"], 4);
    // In ascending game id.
    std::vector<std::string> keys = keys_of(releases);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  }
}

TEST(Snapshot, CopiesEveryPartOfTheCore) {
  Fixture f;
  {
    auto& core = f.core();
    core.warning = "Could not save local data.";
    core.notifications.warning =
        "Notification history could not be saved. Existing records were kept. x";
    library::Entry entry;
    entry.game_id = "custom-2";
    entry.title = "B";
    entry.sha256 = std::string(64, 'a');
    core.library.entries["custom-2"] = entry;
    entry.game_id = "custom-1";
    entry.title = "A";
    core.library.entries["custom-1"] = entry;
    const auto mono = f.clock.monotonic_now();
    core.running_games["zeta"] = {
        .pid = 42, .started_at = 5, .started = mono - std::chrono::seconds(75)};
    core.running_games["alpha"] = {
        .pid = 7, .started_at = 6, .started = mono - std::chrono::milliseconds(1999)};
    core.running_preparations["jak"] = {.pid = 9, .started = mono - std::chrono::seconds(12)};
    core.finished_preparations["zz"] = {"zz", "failed", 30,
                                        std::string(runtime::PREPARATION_FAILED_MESSAGE)};
    core.finished_preparations["aa"] = {"aa", "complete", 3,
                                        std::string(runtime::PREPARATION_COMPLETE_MESSAGE)};
  }
  const auto state = f.take(false);
  EXPECT_EQ(state["warning"], "Could not save local data.");
  EXPECT_EQ(state["notificationWarning"],
            "Notification history could not be saved. Existing records were kept. x");
  ASSERT_EQ(state["entries"].size(), 2u);
  EXPECT_EQ(state["entries"][0]["gameId"], "custom-1");
  EXPECT_EQ(state["entries"][0]["managed"], false);
  EXPECT_EQ(
      state["running"].dump(),
      R"([{"gameId":"alpha","pid":7,"startedAt":6,"seconds":1},{"gameId":"zeta","pid":42,"startedAt":5,"seconds":75}])");
  EXPECT_EQ(state["preparations"].dump(),
            std::string(R"([{"gameId":"aa","status":"complete","seconds":3,"message":")") +
                std::string(runtime::PREPARATION_COMPLETE_MESSAGE) +
                R"("},{"gameId":"zz","status":"failed","seconds":30,"message":")" +
                std::string(runtime::PREPARATION_FAILED_MESSAGE) +
                R"("},{"gameId":"jak","status":"preparing","seconds":12,"message":")" +
                std::string(runtime::PREPARATION_RUNNING_MESSAGE) + R"("}])");
}

TEST(Snapshot, TheCopyIsIndependentOfTheCore) {
  Fixture f;
  app::StateDocument copy;
  {
    auto core = f.store->lock();
    ASSERT_TRUE(core);
    copy = app::copy_state_document(**core, true, f.clock.monotonic_now());
  }
  // Written with no lock held; later changes to the Core do not reach it.
  f.core().warning = "changed";
  EXPECT_EQ(copy.warning, "");
  auto text = json::write_text(copy, json::Form::compact);
  ASSERT_TRUE(text) << text.error();
  EXPECT_TRUE(text->starts_with(R"({"notifications":{"version":1,"initialized":true,)"));
}

TEST(Snapshot, PoisonedLockAnswersLibraryBusy) {
  Fixture f;
  try {
    auto core = f.store->lock();
    throw std::runtime_error("fault under the lock");
  } catch (const std::runtime_error&) {
  }
  auto reply = app::snapshot(*f.store, true, f.clock);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Library busy.");
}

TEST(Snapshot, DataFolderThatIsNotUnicodeFailsWithTheWritersText) {
  Fixture f;
  f.core().data_folder = std::filesystem::path(std::string("/tmp/bad-\xff"));
  auto reply = app::snapshot(*f.store, false, f.clock);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "path contains invalid UTF-8 characters");
}

TEST(EnsureKnownGame, CatalogueProjectsAndLibraryEntriesOnly) {
  Fixture f;
  library::Entry entry;
  entry.game_id = "custom-17";
  f.core().library.entries["custom-17"] = entry;
  auto& core = f.core();
  EXPECT_TRUE(runtime::ensure_known_game(core, "openmw"));
  EXPECT_TRUE(runtime::ensure_known_game(core, "custom-17"));
  EXPECT_EQ(runtime::ensure_known_game(core, "OpenMW"), Status(fail("Unknown game.")));
  EXPECT_EQ(runtime::ensure_known_game(core, "custom-18"), Status(fail("Unknown game.")));
}

}  // namespace
