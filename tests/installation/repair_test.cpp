/*
 * Checks how a repair request turns the library's record of an installed version into a queued
 * download. The fixture saves an entry whose version fields are copied from a reviewed release;
 * the tests then adjust the record, the cached release or the launcher's state where needed and
 * ask for the repair. A success has to queue one job and return its id, while a refusal has to
 * return its reason and leave the queue alone. The last test sends the same request through the
 * command repair_game.
 */
#include "installation/repair.hpp"

#include <gtest/gtest.h>

#include <string>

#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "library/library_entries.hpp"
#include "support/command_calls.hpp"
#include "support/download_fixtures.hpp"
#include "support/fake_clock.hpp"

namespace {

using downloads::Job;

constexpr std::uint64_t NOW = 1'800'000'000'000;
constexpr const char* PREDATES =
    "This installation predates exact-version repair. Check its release and use Repair on the "
    "release card once to upgrade the manifest.";

// A game whose current version was installed from a reviewed release.
class Repair : public ::testing::Test, public test_support::QueueCore {
 protected:
  Repair() {
    clock.set_unix_millis(NOW);
    release = *test_support::reviewed_release(false);
    asset = *catalogue::find_managed_asset(release);
    game = release.game_id;
    recorded.root = scratch / "data" / "games" / game / "release-1-1";
    recorded.executable = recorded.root / "game.exe";
    recorded.version = release.tag;
    recorded.release_id = release.release_id;
    recorded.asset_id = asset.id;
    recorded.asset_name = asset.name;
    recorded.asset_url = asset.url;
    recorded.release_url = release.url;
    recorded.digest = *asset.sha256;
    recorded.integrity_source = asset.integrity_source;
    // With a size on record the repair needs no cached release. A size of 0 stands for a manifest
    // that lacks one, and then the cache has to supply it.
    recorded.archive_bytes = asset.size;
    record(recorded);
  }

  // Replaces the game's managed installation with `current` and no kept versions, creating the
  // entry if a test erased it. Changing `recorded` alone doesn't reach the library, so a test that
  // edits it has to call this again.
  void record(const library::InstalledVersion& current) {
    with([&](runtime::Core& core) {
      library::Entries entries = core.library.entries;
      auto& entry = entries[game];
      entry.game_id = game;
      entry.title = game;
      entry.executable = current.executable;
      entry.managed = library::ManagedInstallation{current, {}};
      ASSERT_TRUE(library::save_library_document(core.library, std::move(entries)));
    });
  }

  Result<std::string> repair() {
    Result<std::string> id;
    with([&](runtime::Core& core) { id = installation::repair_installation(core, game, clock); });
    return id;
  }

  test_support::FakeClock clock;
  catalogue::ReleaseInfo release;
  catalogue::ReleaseAsset asset;
  std::string game;
  library::InstalledVersion recorded;
};

TEST_F(Repair, QueuesExactlyTheRecordedPackage) {
  const auto id = repair();
  ASSERT_TRUE(id) << id.error();
  const auto queued = jobs();
  ASSERT_EQ(queued.size(), 1u);
  const Job& job = queued[0];
  EXPECT_EQ(job.id, *id);
  EXPECT_EQ(job.status, "queued");
  EXPECT_EQ(job.created_at, NOW);
  // Built field by field because the job's release is not a copy of the reviewed one: it has a
  // name of its own, the clock's time as its check time and the recorded asset alone. Comparing
  // whole structs also catches a field carried over by mistake.
  catalogue::ReleaseInfo expected;
  expected.game_id = game;
  expected.release_id = release.release_id;
  expected.tag = release.tag;
  expected.name = "Repair recorded engine";
  expected.url = release.url;
  expected.checked_at = NOW;
  catalogue::ReleaseAsset expected_asset = asset;
  expected_asset.managed = true;
  expected.assets = {expected_asset};
  EXPECT_EQ(job.release, expected);
  EXPECT_EQ(job.asset, expected_asset);
  EXPECT_TRUE(std::filesystem::exists(scratch / "data" / "downloads-v1.json"));
}

TEST_F(Repair, AnOlderManifestTakesTheSizeFromTheCachedRelease) {
  recorded.archive_bytes = 0;
  record(recorded);
  EXPECT_EQ(repair().error(), PREDATES);  // no cached release

  auto other = release;
  // Only the digests change, so ids, names and sizes still match. The refusal shows that the
  // digest picks the asset whose size is used.
  for (auto& a : other.assets) a.sha256 = std::string(64, 'f');
  with([&](runtime::Core& core) { core.releases.releases.edit()[game] = other; });
  EXPECT_EQ(repair().error(), PREDATES);  // no asset with the recorded digest

  with([&](runtime::Core& core) { core.releases.releases.edit()[game] = release; });
  ASSERT_TRUE(repair());
  EXPECT_EQ(jobs().at(0).asset.size, asset.size);
}

TEST_F(Repair, RefusalsLeaveTheQueueAsItWas) {
  struct Case {
    const char* what;
    std::function<void(runtime::Core&)> set;
    std::string error;
  };
  const Case cases[] = {
      {"preparing",
       [&](runtime::Core& c) {
         c.running_preparations.edit()[game] = preparation::PreparationJob{};
       },
       "Wait for original-data preparation to finish, or cancel it first."},
      {"playing",
       [&](runtime::Core& c) { c.running_games.edit()[game] = launching::TrackedProcess{}; },
       "Close the tracked game before changing its files."},
      {"downloading",
       [&](runtime::Core& c) {
         // A paused job still blocks the repair, so `before` holds this job and the queue must
         // keep exactly it.
         Job active = *test_support::reviewed_job(false, "paused");
         c.downloads.jobs = {active};
       },
       "Finish or cancel this game's download first."},
      {"offline", [](runtime::Core& c) { c.preferences.document.edit().settings.offline = true; },
       "Enable online features to repair the recorded package."},
      {"imported", [&](runtime::Core& c) { c.library.entries.edit().at(game).managed.reset(); },
       "This copy is managed outside lanternoak."},
      {"unknown", [&](runtime::Core& c) { c.library.entries.edit().erase(game); },
       "This copy is managed outside lanternoak."},
  };
  for (const auto& c : cases) {
    std::vector<Job> before;
    with([&](runtime::Core& core) {
      c.set(core);
      // Taken after the case's change, since that change may itself fill the queue.
      before = core.downloads.jobs;
    });
    EXPECT_EQ(repair().error(), c.error) << c.what;
    EXPECT_EQ(jobs(), before) << c.what;
    // Undoes the states that live outside the library entry, so that the next case meets its own
    // obstacle and not an earlier one.
    with([&](runtime::Core& core) {
      core.running_preparations.edit().clear();
      core.running_games.edit().clear();
      core.downloads.jobs.edit().clear();
      core.preferences.document.edit().settings.offline = false;
    });
    // Puts back the entry that the last two cases strip of its managed part or erase.
    record(recorded);
  }
}

TEST_F(Repair, TheCommandRepliesTheJobsId) {
  commands::Application application(
      {.host = nullptr, .opener = nullptr, .dialogs = nullptr, .context = nullptr});
  // The command works on the fixture's own store, which lets jobs() see what it queued.
  application.states().put(commands::STORE_STATE, store);
  const std::string reply =
      test_support::call_command(application, "repair_game", R"({"gameId":")" + game + R"("})");
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(reply, "\"" + jobs()[0].id + "\"");
  EXPECT_EQ(test_support::call_command(application, "repair_game", R"({"gameId":"custom-1"})"),
            "!This copy is managed outside lanternoak.");
}

}  // namespace
