/*
 * Runs the notification history against real files in a data folder: loading under a size limit,
 * merging candidates, refreshing through the core and saving. Each test starts from a History,
 * whose state is loaded while no history file exists yet. The merge tests pass that state to
 * merge_notices and look at the lists in memory and at whether a file was written. The refresh
 * test moves the state into a Core and makes its save fail, then shows that the history stays
 * blocked after the obstacle is gone.
 */
#include "notifications/notifications_loading.hpp"
#include "notifications/notice_refresh.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/core.hpp"
#include "support/blocked_save.hpp"
#include "support/core_fixtures.hpp"

namespace {

constexpr std::uint64_t NOW = 1'750'000'000'000;

// Pads a decimal number with zeros, which is still valid hex. Equal widths make text order the
// same as number order, so ids can be compared at a glance where the tests depend on sorting. It
// expects i to be zero or more.
std::string hex_id(int i) {
  std::string digits = std::to_string(i);
  return std::string(64 - digits.size(), '0') + digits;
}

// With show set to false the id is still recorded as seen, but no notice is listed for it.
notifications::NoticeCandidate candidate(int i, std::uint64_t created_at, bool show = true) {
  return {{hex_id(i), "updates", "openmw", "Release checked: OpenMW", "v1", created_at, 0}, show};
}

struct History {
  // Declared before the state, so the folder exists first and is destroyed last.
  test_support::DataFolderFixture folder;
  notifications::NotificationState state;
  History() {
    std::filesystem::create_directories(folder.path());
    auto loaded = notifications::load_notification_history(folder / "notifications-v1.json", NOW);
    EXPECT_TRUE(loaded);
    state = std::move(*loaded);
  }
};

TEST(LoadNotificationHistory, FileAtTheLimitLoadsAndOneByteMoreIsRefused) {
  History h;
  const std::string body = R"({"version":1,"initialized":true})";
  // Spaces after the closing brace are legal JSON, so the padding changes the size and nothing
  // else. The first text is exactly at the limit, and the one with an extra space is over it by
  // one byte.
  std::string text =
      body + std::string(notifications::MAX_NOTIFICATIONS_FILE_BYTES - body.size(), ' ');
  h.folder.write("notifications-v1.json", text);
  auto at_limit = notifications::load_notification_history(h.folder / "notifications-v1.json", NOW);
  ASSERT_TRUE(at_limit) << at_limit.error();
  EXPECT_TRUE(at_limit->history->initialized);
  h.folder.write("notifications-v1.json", text + " ");
  auto over = notifications::load_notification_history(h.folder / "notifications-v1.json", NOW);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "The local data file exceeds its size limit.");
}

TEST(MergeNotices, FirstMergeRecordsIdsWithoutNoticesThenAddsNewOnes) {
  History h;
  EXPECT_FALSE(h.state.history->initialized);
  // A first merge only takes note of what is already there; otherwise a new history would open
  // with a notice for every old fact.
  ASSERT_TRUE(notifications::merge_notices(h.state, {candidate(1, 10), candidate(2, 20)}, NOW));
  EXPECT_TRUE(h.state.history->initialized);
  EXPECT_EQ(h.state.history->seen, (std::vector<std::string>{hex_id(1), hex_id(2)}));
  EXPECT_TRUE(h.state.history->items.empty());
  // Kept so that the file can be put back after it is removed below, where its absence proves that
  // nothing was written.
  const auto written = h.folder.read("notifications-v1.json");

  // The same facts again: nothing changes, nothing is written.
  std::filesystem::remove(h.folder / "notifications-v1.json");
  ASSERT_TRUE(notifications::merge_notices(h.state, {candidate(1, 10), candidate(2, 20)}, NOW));
  EXPECT_FALSE(std::filesystem::exists(h.folder / "notifications-v1.json"));
  h.folder.write("notifications-v1.json", written);

  // New facts: listed newest first, equal times by id; hidden ones only seen.
  ASSERT_TRUE(notifications::merge_notices(
      h.state, {candidate(5, 30), candidate(4, 30), candidate(3, 40), candidate(6, 50, false)},
      NOW));
  // Four candidates are new but three are listed: id 3 at time 40, then 4 and 5, which tie at 30.
  // Id 6 is the newest at 50 but hidden, so it only brings the seen ids from two to six.
  ASSERT_EQ(h.state.history->items.size(), 3u);
  EXPECT_EQ(h.state.history->items[0].id, hex_id(3));
  EXPECT_EQ(h.state.history->items[1].id, hex_id(4));
  EXPECT_EQ(h.state.history->items[2].id, hex_id(5));
  EXPECT_EQ(h.state.history->seen.size(), 6u);
}

TEST(MergeNotices, KeepsTheNewest200AndTrimsSeenIdsSparingCurrentCandidates) {
  History h;
  // Even an empty merge counts as the first one. Without it the 250 candidates below would be
  // recorded as seen and none would be listed.
  ASSERT_TRUE(notifications::merge_notices(h.state, {}, NOW));  // initialise
  std::vector<notifications::NoticeCandidate> many;
  // Times run from 1000 to 1249, so the newest 200 are ids 249 down to 50, and ids 0 to 49 drop
  // out.
  for (int i = 0; i < 250; ++i) many.push_back(candidate(i, 1000 + i));
  ASSERT_TRUE(notifications::merge_notices(h.state, many, NOW));
  ASSERT_EQ(h.state.history->items.size(), 200u);
  EXPECT_EQ(h.state.history->items.front().id, hex_id(249));
  EXPECT_EQ(h.state.history->items.back().id, hex_id(50));

  // 4,000 seen ids, then 10 new ones while the 10 oldest are candidates again:
  // the 11th to 20th oldest go.
  notifications::NotificationHistory full = h.state.history;
  full.items.clear();
  full.seen.clear();
  for (int i = 0; i < 4000; ++i) full.seen.push_back(hex_id(10000 + i));
  ASSERT_TRUE(notifications::save_notification_history(h.state, full, NOW));
  std::vector<notifications::NoticeCandidate> next;
  for (int i = 0; i < 10; ++i) next.push_back(candidate(10000 + i, 1));
  for (int i = 0; i < 10; ++i) next.push_back(candidate(90000 + i, 1));
  // 4,000 ids plus 10 new ones is 10 too many. Ids 10000 to 10009 are the oldest but are current
  // candidates, so 10010 to 10019 go instead and 10020 moves up to index 10.
  ASSERT_TRUE(notifications::merge_notices(h.state, next, NOW));
  const auto& seen = h.state.history.edit().seen;
  ASSERT_EQ(seen.size(), 4000u);
  EXPECT_EQ(seen[0], hex_id(10000));
  EXPECT_EQ(seen[9], hex_id(10009));
  EXPECT_EQ(seen[10], hex_id(10020));
  EXPECT_EQ(seen.back(), hex_id(90009));
}

TEST(RefreshNotifications, FailedSaveBlocksTheHistoryWithBothWarnings) {
  History h;
  runtime::Core core;
  core.notifications = std::move(h.state);
  test_support::block_saves_of(h.folder / "notifications-v1.json");
  auto refreshed = notifications::refresh_notifications(core, NOW);
  ASSERT_FALSE(refreshed);
  // The caller gets the bare save error, while the state and the core both keep the longer warning
  // that begins with the fixed sentence.
  EXPECT_EQ(refreshed.error(), test_support::blocked_save_text(h.folder / "notifications-v1.json"));
  const std::string warning =
      "Notification history could not be saved. Existing records were kept. " +
      test_support::blocked_save_text(h.folder / "notifications-v1.json");
  EXPECT_EQ(core.notifications.warning, warning);
  EXPECT_EQ(core.warning, warning);
  // The failed save leaves the history in memory as it was, so it does not run ahead of what is on
  // disk.
  EXPECT_FALSE(core.notifications.history->initialized);

  // Blocked: refreshes succeed without change, saves fail with the warning.
  std::filesystem::remove_all(h.folder / "notifications-v1.json.tmp");
  // The obstacle is gone, so a save could work again; that no file appears shows the block comes
  // from the state and not from the disk.
  EXPECT_TRUE(notifications::refresh_notifications(core, NOW));
  EXPECT_FALSE(std::filesystem::exists(h.folder / "notifications-v1.json"));
  EXPECT_EQ(notifications::save_notification_history(core.notifications, {}, NOW),
            Status(fail(warning)));
}

TEST(SaveNotificationHistory, InvalidHistoryIsNotWritten) {
  History h;
  notifications::NotificationHistory bad;
  // The carriage return in the title is what makes this history invalid. The missing file below
  // shows that validation comes before any write.
  bad.items.push_back({hex_id(1), "updates", "openmw", "a\rb", "m", 1, 0});
  EXPECT_EQ(notifications::save_notification_history(h.state, bad, NOW),
            Status(fail("Notification history is invalid. Keep a copy before repairing it.")));
  EXPECT_FALSE(std::filesystem::exists(h.folder / "notifications-v1.json"));
}

}  // namespace
