/*
 * Checks the parts of the progress state that need no files: the JSON snapshot made for the page,
 * the tracking message and the growth of the sync backoff. The snapshot tests fill a state by
 * hand, or take a fresh one, and compare the whole compact text, so a renamed, added or reordered
 * member fails them.
 */
#include "progress/automatic_progress_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using progress::AutomaticProgressState;
using progress::ProgressStatus;

TEST(AutomaticProgressView, WritesTheFivePageMembersInOrder) {
  AutomaticProgressState state;
  state.path = "/data/automatic-progress-v1.json";
  // The journal is changed through edit(), while plain reads elsewhere go through the arrow
  // operator.
  state.journal.edit().sources["zelda64"] = "/saves/z";
  state.journal.edit().unlocked["zelda64"]["a"] = progress::Unlock{5, "ad", 2, "hh"};
  ProgressStatus bound{10,
                       3,
                       3,
                       progress::tracking_message(3),
                       std::filesystem::path("/saves/z"),
                       {{"hearts", 4}, {"Gems", 7}}};
  ProgressStatus unbound{10,           0, 0, std::string(progress::WAITING_FOR_SAVES_MESSAGE),
                         std::nullopt, {}};
  // Filled with zelda64 first, yet the expected text lists openmw first, because the output is
  // ordered by key. Goal progress follows byte order too, so "Gems" comes before "hearts":
  // capitals sort ahead of small letters. The state's path is set above but does not appear in the
  // text.
  state.status = {{"zelda64", bound}, {"openmw", unbound}};
  state.scanning = true;
  const auto view = progress::snapshot_automatic_progress(state);
  EXPECT_EQ(
      json::write_text(view, json::Form::compact).value(),
      R"({"unlocked":{"zelda64":{"a":{"detectedAt":5,"adapterId":"ad","adapterVersion":2,)"
      R"("saveSha256":"hh"}}},"sources":{"zelda64":"/saves/z"},"status":{"openmw":)"
      R"({"checkedAt":10,"filesFound":0,"validFiles":0,"message":"Waiting for this game's save )"
      R"(files. Choose its save folder if it uses another location.","source":null,)"
      R"("goalProgress":{}},"zelda64":{"checkedAt":10,"filesFound":3,"validFiles":3,)"
      R"("message":"Tracking 3 readable save files.","source":"/saves/z",)"
      R"("goalProgress":{"Gems":7,"hearts":4}}},"scanning":true,"cloudMessage":""})");
}

TEST(AutomaticProgressView, FreshStateShowsNothingAndAnEmptyCloudMessage) {
  EXPECT_EQ(json::write_text(progress::snapshot_automatic_progress(AutomaticProgressState{}),
                             json::Form::compact)
                .value(),
            R"({"unlocked":{},"sources":{},"status":{},"scanning":false,"cloudMessage":""})");
  AutomaticProgressState fresh;
  EXPECT_EQ(fresh.sync_backoff_seconds, 30u);
  EXPECT_FALSE(fresh.scanning);
}

TEST(AutomaticProgressMessages, TrackingCountAndBackOff) {
  // One is the single case without the plural s; zero takes the plural.
  EXPECT_EQ(progress::tracking_message(1), "Tracking 1 readable save file.");
  EXPECT_EQ(progress::tracking_message(0), "Tracking 0 readable save files.");
  EXPECT_EQ(progress::tracking_message(3), "Tracking 3 readable save files.");
  std::uint64_t backoff = progress::SYNC_BACKOFF_START_SECS;
  // The wait doubles from the starting value up to 480. The next doubling would give 960, so it
  // stops at 900 and stays there on further calls.
  const std::uint64_t expected[] = {60, 120, 240, 480, 900, 900};
  for (const auto e : expected) {
    backoff = progress::next_sync_backoff(backoff);
    EXPECT_EQ(backoff, e);
  }
}

}  // namespace
