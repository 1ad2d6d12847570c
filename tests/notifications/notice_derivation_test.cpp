// Notices derived from the Core's downloads, cached releases and unlocks,
// merged through refresh_notifications, and the page's notification actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/core.hpp"
#include "notifications/notice_refresh.hpp"
#include "notifications/notification_actions.hpp"
#include "notifications/notifications_loading.hpp"
#include "support/core_fixtures.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
// One fixed time in Unix milliseconds for derivation, merging and the fake clock, so timestamps
// can be compared exactly.
constexpr std::uint64_t NOW = 1'750'000'000'000;

// Reads the raw bytes; a missing file gives an empty string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The id and status go into the notice's key, so changing either makes another fact. Game, title
// and tag stay the same for all jobs made here.
downloads::Job job(std::string id, std::string status, std::string error = "") {
  downloads::Job j;
  j.id = std::move(id);
  j.game_id = "zelda64";
  j.title = "Zelda 64: Recompiled";
  j.release.tag = "v1.2.0";
  j.status = std::move(status);
  j.error = std::move(error);
  return j;
}

// Builds a cached release whose notice key depends on the release id, the managed asset's id and
// that asset's digest.
catalogue::ReleaseInfo release(std::uint64_t release_id, std::uint64_t asset_id,
                               std::string name = "Spring") {
  catalogue::ReleaseInfo r;
  r.game_id = "zelda64";
  r.release_id = release_id;
  r.tag = "v" + std::to_string(release_id);
  r.name = std::move(name);
  // Differs from NOW so that a test can tell the check time from the derivation time.
  r.checked_at = NOW - 5;
  catalogue::ReleaseAsset other;
  other.id = 1;
  catalogue::ReleaseAsset managed;
  managed.id = asset_id;
  managed.managed = true;
  managed.sha256 = std::string(64, 'a');
  // The unmanaged asset comes first, so a derivation that simply took the first asset would give
  // the wrong key.
  r.assets = {other, managed};
  return r;
}

// Tests change the core's documents directly and then refresh, so what the history lists follows
// from those documents and what was seen before.
class Notices : public ::testing::Test {
 protected:
  Notices() : core(test_support::make_test_core(scratch / "data")) {
    // The folder is made up front, so a missing history file means that nothing was written, not
    // that its folder was absent.
    fs::create_directories(scratch / "data");
    core.notifications.path = scratch / "data" / "notifications-v1.json";
  }
  fs::path file() const { return core.notifications.path; }
  Status refresh() { return notifications::refresh_notifications(core, NOW); }
  // Derives and merges in one go with the test registry, so unlocks are matched against its
  // achievements. It skips the check for changed documents that precedes a normal refresh.
  Status merge_with_registry() {
    return notifications::merge_notices(
        core.notifications,
        notifications::derive_notices(core, NOW, test_support::test_achievement_registry()), NOW);
  }

  // Must stay declared before core, whose initialiser already uses this folder.
  test_support::ScratchFolder scratch;
  runtime::Core core;
};

TEST_F(Notices, KeyTextsGiveTheIdsInDerivationOrder) {
  // Finished and failed jobs give a notice; the one still downloading gives none.
  core.downloads.jobs = {job("zelda64-1", "complete"), job("zelda64-2", "downloading"),
                         job("zelda64-3", "failed", "Disk full.")};
  core.releases.releases.edit()["zelda64"] = release(7, 42);
  // The first unlock is known to the registry. The next two, an unknown achievement and an unknown
  // game, are passed over without an error.
  core.automatic_progress.journal.edit().unlocked["openmw"]["auto-level-10"].detected_at = 99;
  core.automatic_progress.journal.edit().unlocked["openmw"]["not-in-registry"].detected_at = 1;
  core.automatic_progress.journal.edit().unlocked["unknown-game"]["auto-x"].detected_at = 1;
  const auto c =
      notifications::derive_notices(core, NOW, test_support::test_achievement_registry());
  // Two downloads, one release and one achievement, in that order.
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].notice.id, text::sha256_hex("download:zelda64-1:complete"));
  EXPECT_EQ(c[0].notice.title, "Zelda 64: Recompiled installed");
  EXPECT_EQ(c[0].notice.message,
            "v1.2.0 was installed and verified. Original game data may still need preparation.");
  // A download notice takes the time of derivation, while the release below takes its check time
  // and the achievement its detection time of 99.
  EXPECT_EQ(c[0].notice.created_at, NOW);
  EXPECT_EQ(c[1].notice.id, text::sha256_hex("download:zelda64-3:failed"));
  EXPECT_EQ(c[1].notice.title, "Zelda 64: Recompiled download needs attention");
  EXPECT_EQ(c[1].notice.message, "Disk full.");
  // The key is the game, release id 7, managed asset id 42 and that asset's digest; hashing the
  // text gives the notice id.
  EXPECT_EQ(c[2].notice.id, text::sha256_hex("release:zelda64:7:42:" + std::string(64, 'a')));
  EXPECT_EQ(c[2].notice.category, "updates");
  EXPECT_EQ(c[2].notice.title, "Release checked: Zelda 64: Recompiled");
  EXPECT_EQ(c[2].notice.message,
            "v7 \u00b7 Spring. Open the project to read the developer's release notes.");
  EXPECT_EQ(c[2].notice.created_at, NOW - 5);
  EXPECT_FALSE(c[2].show);  // neither followed nor in the library
  EXPECT_EQ(c[3].notice.id, text::sha256_hex("achievement:openmw:auto-level-10"));
  EXPECT_EQ(c[3].notice.category, "achievements");
  EXPECT_EQ(c[3].notice.title, "Achievement unlocked: Seasoned");
  EXPECT_EQ(c[3].notice.message, "OpenMW \u00b7 Reached level 10.");
  EXPECT_EQ(c[3].notice.created_at, 99u);
}

// A folder of a version no longer kept that keeps files is told once it has
// settled, with how many and where; a copy still being removed is not.
TEST_F(Notices, AnUnkeptCopyThatKeepsFilesIsToldOnce) {
  ASSERT_TRUE(refresh());  // the first start's facts are only recorded
  library::Entry entry;
  entry.game_id = "zelda64";
  entry.title = "Zelda 64: Recompiled";
  entry.managed.emplace();
  // The first copy has settled, the second is still being removed. Only the first may give a
  // notice.
  entry.managed->unkept = {
      {"/games/zelda64/release-1-1",
       "v1",
       "/games/zelda64/release-1-2",
       false,
       {{"engine.dll", "s", 1}},
       {"Engine.DLL"}},
      {"/games/zelda64/release-0-1", "v0", std::nullopt, true, {{"engine.dll", "s", 1}}, {}},
  };
  core.library.entries.edit()["zelda64"] = entry;
  const auto c = notifications::derive_notices(core, NOW);
  ASSERT_EQ(c.size(), 1u);
  // The count of 2 takes one name from each of the copy's two lists, although engine.dll and
  // Engine.DLL differ only in case. As the count is part of the key, another count would make
  // another notice.
  EXPECT_EQ(c[0].notice.id, text::sha256_hex("kept:zelda64:/games/zelda64/release-1-1:2"));
  EXPECT_EQ(c[0].notice.category, "downloads");
  EXPECT_EQ(c[0].notice.game_id, "zelda64");
  EXPECT_EQ(c[0].notice.title, "Zelda 64: Recompiled files kept");
  EXPECT_EQ(c[0].notice.message,
            "The repair left 2 files of the replaced copy in /games/zelda64/release-1-1: "
            "changed files and files it did not carry over.");
  EXPECT_EQ(c[0].notice.created_at, NOW);
  // The first refresh lists the notice and the second finds its id already seen, so a single item
  // remains.
  ASSERT_TRUE(refresh());
  ASSERT_TRUE(refresh());
  ASSERT_EQ(core.notifications.history->items.size(), 1u);
  EXPECT_EQ(core.notifications.history->items[0].id, c[0].notice.id);
}

// Messages are cut to 800 characters and titles to 180, counted in characters and not in bytes.
TEST_F(Notices, LongTextsAreCutByCharacters) {
  std::string error;
  for (int i = 0; i < 1000; ++i) error += "\u00e9";  // two bytes each
  auto long_job = job("zelda64-1", "failed", error);
  // Plain ASCII, so characters and bytes are the same count here: 180 of the 200 are left.
  long_job.title = std::string(200, 't');
  core.downloads.jobs = {long_job};
  const auto c = notifications::derive_notices(core, NOW);
  ASSERT_EQ(c.size(), 1u);
  // The error has 1000 two-byte characters; the 800 kept take 1600 bytes, and no character is
  // split.
  EXPECT_EQ(c[0].notice.message.size(), 1600u);  // 800 characters
  EXPECT_EQ(c[0].notice.title, std::string(180, 't'));
}

// The first refresh only marks the facts it finds as seen, so a new history does not start with a
// flood of old notices.
TEST_F(Notices, FirstStartRecordsCurrentFactsOnceAndTheSecondRefreshWritesNothing) {
  core.downloads.jobs = {job("zelda64-1", "complete")};
  core.releases.releases.edit()["zelda64"] = release(7, 42);
  ASSERT_TRUE(refresh());
  const auto& h = *core.notifications.history;
  EXPECT_TRUE(h.initialized);
  // One finished download and one release are remembered, though neither is listed.
  EXPECT_EQ(h.seen.size(), 2u);
  EXPECT_TRUE(h.items.empty());
  ASSERT_TRUE(fs::exists(file()));
  // Removing the file makes an unneeded write visible: it would bring the file back.
  fs::remove(file());
  ASSERT_TRUE(refresh());
  EXPECT_FALSE(fs::exists(file()));  // idle refresh: no output

  // A later fact is listed; the same job failing afterwards is another fact.
  core.downloads.jobs.edit().push_back(job("zelda64-9", "complete"));
  ASSERT_TRUE(refresh());
  ASSERT_EQ(core.notifications.history->items.size(), 1u);
  EXPECT_EQ(core.notifications.history->items[0].title, "Zelda 64: Recompiled installed");
  // The status is part of the key, so the same job id gives a second notice next to the first.
  core.downloads.jobs.edit().back().status = "failed";
  ASSERT_TRUE(refresh());
  EXPECT_EQ(core.notifications.history->items.size(), 2u);
}

// The steps around the lock: what changes between taking the documents and
// merging is neither lost nor merged twice.
TEST_F(Notices, ChangesBetweenTheRefreshStepsAreKeptAndMergedOnce) {
  core.downloads.jobs = {job("zelda64-1", "complete")};
  ASSERT_TRUE(refresh());  // first start: recorded, not listed
  core.downloads.jobs.edit().push_back(job("zelda64-2", "complete"));
  // Takes the documents as they are now. The result is empty when nothing has changed since the
  // last refresh, so it has to be checked before use.
  auto sources = notifications::notice_sources_to_refresh(core);
  ASSERT_TRUE(sources);
  // Works on the documents taken and does not touch the core, so the core may change in the
  // meantime.
  auto derived = notifications::derive_from(std::move(*sources), NOW);
  EXPECT_TRUE(derived.adds);

  // Meanwhile another job finishes and the page marks everything read.
  core.downloads.jobs.edit().push_back(job("zelda64-3", "failed", "Disk full."));
  test_support::FakeClock clock;
  clock.set_unix_millis(static_cast<std::int64_t>(NOW));
  // Changes the history between derivation and merge; the merge must build on this newer history
  // and not on an older one.
  ASSERT_TRUE(notifications::apply_notification_action(core.notifications, "read-all", "",
                                                       std::nullopt, clock));
  // Lists zelda64-2 alone: zelda64-1 was seen at first start, and zelda64-3 came after the
  // documents were taken.
  ASSERT_TRUE(notifications::finish_notice_refresh(core, derived, NOW));
  ASSERT_EQ(core.notifications.history->items.size(), 1u);
  EXPECT_EQ(core.notifications.history->items[0].id,
            text::sha256_hex("download:zelda64-2:complete"));

  // The later job was not among the documents taken, so the next refresh
  // derives again and lists it; the one after finds nothing changed.
  ASSERT_TRUE(refresh());
  const auto& items = core.notifications.history->items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(std::ranges::count(items, std::string("Zelda 64: Recompiled download needs attention"),
                               &notifications::Notice::title),
            1);
  // The refresh above covered the latest documents, so there is nothing left to derive.
  EXPECT_FALSE(notifications::notice_sources_to_refresh(core));

  // Two refreshes derived from the same documents: the second finds the
  // first's merge and lists nothing twice.
  core.downloads.jobs.edit().push_back(job("zelda64-4", "complete"));
  // Both sets are taken before either is merged, so both contain zelda64-4 as a new fact.
  auto first = notifications::derive_from(*notifications::notice_sources_to_refresh(core), NOW);
  auto second = notifications::derive_from(*notifications::notice_sources_to_refresh(core), NOW);
  ASSERT_TRUE(notifications::finish_notice_refresh(core, first, NOW));
  // Read now, because the file is deleted on the next line and its content is checked at the end.
  const auto written = read_text(file());
  fs::remove(file());
  ASSERT_TRUE(notifications::finish_notice_refresh(core, second, NOW));
  // zelda64-2, zelda64-3 and zelda64-4, each listed once.
  EXPECT_EQ(core.notifications.history->items.size(), 3u);
  EXPECT_FALSE(fs::exists(file()));  // nothing new: not written again
  EXPECT_FALSE(notifications::notice_sources_to_refresh(core));
  EXPECT_NE(written.find(text::sha256_hex("download:zelda64-4:complete")), std::string::npos);
}

// Every release fact is recorded as seen, but it is listed only if the user shows interest in the
// game at that time.
TEST_F(Notices, ReleaseInterestDecidesListingAndAnotherManagedAssetIsANewFact) {
  ASSERT_TRUE(refresh());  // initialise
  core.releases.releases.edit()["zelda64"] = release(7, 42);
  ASSERT_TRUE(refresh());
  EXPECT_TRUE(core.notifications.history->items.empty());
  // The fact is remembered although it is not shown, which is why following the game later does
  // not bring it up.
  EXPECT_EQ(core.notifications.history->seen.size(), 1u);
  core.preferences.document.edit().games["zelda64"].followed = true;
  ASSERT_TRUE(refresh());
  EXPECT_TRUE(core.notifications.history->items.empty());  // already seen
  // Release 7 is the same, but asset 43 instead of 42 changes the key. The game is now followed,
  // so this new fact is listed.
  core.releases.releases.edit()["zelda64"] = release(7, 43);
  ASSERT_TRUE(refresh());
  ASSERT_EQ(core.notifications.history->items.size(), 1u);
  EXPECT_EQ(core.notifications.history->items[0].game_id, "zelda64");
}

TEST_F(Notices, AControlCharacterInAReleaseNameDoesNotFreezeTheHistory) {
  ASSERT_TRUE(refresh());
  // Marking the game as a favourite counts as interest, so the release is listed and its message
  // can be checked.
  core.preferences.document.edit().games["zelda64"].favorite = true;
  core.releases.releases.edit()["zelda64"] = release(8, 42, "Fix\r\x7f\u0085 up\tnow");
  ASSERT_TRUE(refresh());
  // No warning on either side means the merged history was accepted and saved; a warning here
  // would block later merges.
  EXPECT_FALSE(core.notifications.warning);
  EXPECT_TRUE(core.warning.empty());
  ASSERT_EQ(core.notifications.history->items.size(), 1u);
  EXPECT_EQ(core.notifications.history->items[0].message,
            "v8 \u00b7 Fix    up\tnow. Open the project to read the developer's release notes.");
}

TEST_F(Notices, DismissedNoticesStayAwayAndActionsReportTheirTexts) {
  // The first merge initialises the history, so the unlock added next counts as new and is listed.
  ASSERT_TRUE(merge_with_registry());
  core.automatic_progress.journal.edit().unlocked["openmw"]["auto-first-save"].detected_at =
      NOW - 1;
  ASSERT_TRUE(merge_with_registry());
  ASSERT_EQ(core.notifications.history->items.size(), 1u);
  const std::string id = core.notifications.history->items[0].id;
  test_support::FakeClock clock;
  clock.set_unix_millis(static_cast<std::int64_t>(NOW));
  auto& state = core.notifications;

  ASSERT_TRUE(notifications::apply_notification_action(state, "read", id, std::nullopt, clock));
  // Reading stores the clock's time as read_at, and marking as unread puts it back to 0.
  EXPECT_EQ(state.history->items[0].read_at, NOW);
  ASSERT_TRUE(notifications::apply_notification_action(state, "unread", id, std::nullopt, clock));
  EXPECT_EQ(state.history->items[0].read_at, 0u);
  ASSERT_TRUE(notifications::apply_notification_action(state, "read-all", "", std::nullopt, clock));
  EXPECT_EQ(state.history->items[0].read_at, NOW);
  ASSERT_TRUE(notifications::apply_notification_action(state, "dismiss", id, std::nullopt, clock));
  EXPECT_TRUE(state.history->items.empty());
  // The unlock is still in the journal and is derived again, but its id stays among the seen ones
  // after dismissal, so it is not listed a second time.
  ASSERT_TRUE(merge_with_registry());
  EXPECT_TRUE(state.history->items.empty());

  struct Case {
    std::string action, id;
    std::optional<bool> enabled;
    std::string text;
  };
  // Names are matched exactly, so "Updates" and "Read" are refused for their capitals. The id was
  // dismissed above and is therefore no longer found, and a category without a value is refused
  // too.
  const Case refusals[] = {
      {"read", id, {}, "Notification is no longer in history."},
      {"unread", "x", {}, "Notification is no longer in history."},
      {"dismiss", id, {}, "Notification is no longer in history."},
      {"category", "Updates", true, "Choose a notification category."},
      {"category", "updates", {}, "Choose whether to enable the category."},
      {"Read", id, {}, "Unknown notification action."},
  };
  for (const auto& c : refusals) {
    auto done = notifications::apply_notification_action(state, c.action, c.id, c.enabled, clock);
    ASSERT_FALSE(done) << c.action;
    EXPECT_EQ(done.error(), c.text) << c.action;
  }
}

// A switched-off category is stored as a setting; it does not stop facts from being merged into
// the list.
TEST_F(Notices, EachCategorySwitchIsStoredAndNoticesKeepComing) {
  ASSERT_TRUE(refresh());
  test_support::FakeClock clock;
  clock.set_unix_millis(static_cast<std::int64_t>(NOW));
  for (const std::string category : {"downloads", "updates", "achievements"}) {
    ASSERT_TRUE(notifications::apply_notification_action(core.notifications, "category", category,
                                                         false, clock));
    EXPECT_FALSE(core.notifications.history->enabled.at(category));
    const auto written = read_text(file());
    // The file is pretty text with a space after the colon, which this search relies on.
    EXPECT_NE(written.find("\"" + category + "\": false"), std::string::npos);
  }
  // Switched off, every kind is still merged and listed.
  core.preferences.document.edit().games["zelda64"].wishlist = true;
  core.releases.releases.edit()["zelda64"] = release(9, 42);
  core.downloads.jobs = {job("zelda64-1", "failed", "Broken.")};
  core.automatic_progress.journal.edit().unlocked["openmw"]["auto-first-save"].detected_at = 5;
  ASSERT_TRUE(merge_with_registry());
  // One failed download, one release and one achievement, so each of the three switched-off
  // categories adds its item.
  EXPECT_EQ(core.notifications.history->items.size(), 3u);
  ASSERT_TRUE(notifications::apply_notification_action(core.notifications, "category", "updates",
                                                       true, clock));
  EXPECT_TRUE(core.notifications.history->enabled.at("updates"));
}

// While a history carries a load warning it must not be saved, or the original file that could not
// be read would be overwritten.
TEST_F(Notices, AStandingWarningBlocksMergesAndActions) {
  core.notifications =
      notifications::fallback_notification_history(file(), "Could not read local data.");
  core.downloads.jobs = {job("zelda64-1", "complete")};
  // The refresh reports success but records nothing: no fact is marked as seen and no file
  // appears, so the facts are not lost for later.
  ASSERT_TRUE(refresh());
  EXPECT_TRUE(core.notifications.history->seen.empty());
  EXPECT_FALSE(fs::exists(file()));
  auto read =
      notifications::apply_notification_action(core.notifications, "read", "x", std::nullopt);
  // The notice is looked up before the warning is considered, so an unknown id gives the same text
  // as in a healthy history.
  EXPECT_EQ(read.error(), "Notification is no longer in history.");
  auto all =
      notifications::apply_notification_action(core.notifications, "read-all", "", std::nullopt);
  // This action needs no id and so gets as far as the warning, whose own text is appended to the
  // refusal.
  EXPECT_EQ(all.error(),
            "Notification history could not be opened. The original file was kept. Could not "
            "read local data.");
}

}  // namespace
