/*
 * Fixes what core::ensure_game_idle answers for one game while preparations, running games,
 * downloads or a command's file work are on record. The first test fills a fresh Core for each
 * table row and compares the exact refusal text. The other two go through a shared store: a
 * FileWorkMark is made under the store's lock and holds its game until end() is called under a
 * held lock, or until its destructor ends it under a lock of its own. Scopes and declaration order
 * therefore matter: a held lock has to be released before a mark that is still open is destroyed.
 */
#include "core/busy_guard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "support/launch_fixtures.hpp"

namespace {

// The id depends on the game alone, so two jobs of one game share it; the guard has to tell them
// apart by status.
downloads::Job job(const std::string& game_id, const std::string& status) {
  downloads::Job j;
  j.id = game_id + "-1";
  j.game_id = game_id;
  j.status = status;
  return j;
}

TEST(BusyGuard, ChecksPreparationThenPlayThenDownload) {
  struct Case {
    const char* name;
    bool preparing;
    bool playing;
    std::vector<std::string> job_statuses;  // of this game's jobs
    const char* error;                      // nullptr: idle
  };
  const char* preparing = "Wait for original-data preparation to finish, or cancel it first.";
  const char* playing = "Close the tracked game before changing its files.";
  const char* downloading = "Finish or cancel this game's download first.";
  const Case cases[] = {
      {"idle", false, false, {}, nullptr},
      {"all three: the preparation wins", true, true, {"downloading"}, preparing},
      {"preparing and downloading", true, false, {"queued"}, preparing},
      {"playing and downloading", false, true, {"queued"}, playing},
      {"only a paused job", false, false, {"paused"}, downloading},
      {"queued", false, false, {"queued"}, downloading},
      {"scheduled", false, false, {"scheduled"}, downloading},
      {"activating", false, false, {"activating"}, downloading},
      {"a word the file kept", false, false, {"unknown"}, downloading},
      {"failed", false, false, {"failed"}, nullptr},
      {"cancelled", false, false, {"cancelled"}, nullptr},
      {"complete", false, false, {"complete"}, nullptr},
      {"finished and active", false, false, {"complete", "paused"}, downloading},
  };
  for (const auto& c : cases) {
    runtime::Core core = test_support::make_test_core("/nonexistent");
    if (c.preparing)
      core.running_preparations.edit().emplace("openmw", preparation::PreparationJob{});
    if (c.playing) core.running_games.edit().emplace("openmw", launching::TrackedProcess{});
    // Jobs are added in the listed order. In "finished and active" the complete job comes first,
    // so a guard that looked only at the first job would wrongly call the game idle.
    for (const auto& status : c.job_statuses)
      core.downloads.jobs.edit().push_back(job("openmw", status));
    // Another game's business never blocks this one.
    core.running_preparations.edit().emplace("other", preparation::PreparationJob{});
    core.running_games.edit().emplace("other", launching::TrackedProcess{});
    core.downloads.jobs.edit().push_back(job("other", "downloading"));
    auto idle = core::ensure_game_idle(core, "openmw");
    if (c.error == nullptr) {
      // The streamed idle.error() is evaluated only when the expectation fails, which is when
      // there is an error to read.
      EXPECT_TRUE(idle) << c.name << ": " << idle.error();
    } else {
      ASSERT_FALSE(idle) << c.name;
      EXPECT_EQ(idle.error(), c.error) << c.name;
    }
  }
}

TEST(BusyGuard, FileWorkOfACommandHoldsTheGameUntilItEnds) {
  auto store = runtime::make_shared_store(test_support::make_test_core("/nonexistent"));
  // Takes the lock itself and gives it back on return, so it is called only where the test holds
  // none. An empty string means idle.
  auto refusal = [&](const char* game_id) {
    auto core = store->lock();
    const auto idle = core::ensure_game_idle(**core, game_id);
    return idle ? std::string() : idle.error();
  };
  {
    // Declared outside the locked block so that the marks outlive the lock they are made under;
    // inside it they would be destroyed while it is still held.
    std::optional<core::FileWorkMark> check;
    std::optional<core::FileWorkMark> uninstall;
    std::optional<core::FileWorkMark> removal;
    {
      auto core = store->lock();
      check.emplace(**core, store, "openmw", core::FileWork::verification);
      uninstall.emplace(**core, store, "zelda64", core::FileWork::uninstall);
      removal.emplace(**core, store, "shipwright", core::FileWork::removal);
    }
    EXPECT_EQ(refusal("openmw"), "Wait for the check of this game's files to finish.");
    EXPECT_EQ(refusal("zelda64"), "Wait for this game's uninstall to finish.");
    EXPECT_EQ(refusal("shipwright"),
              "Wait for the files of this game's replaced version to be removed.");
    EXPECT_EQ(refusal("other"), "");
    auto core = store->lock();
    // A removal touches only the copies being removed: what reaches the
    // current version alone goes on beside it, a verification's mark too.
    EXPECT_TRUE(core::ensure_current_version_idle(**core, "shipwright"));
    EXPECT_EQ(core::ensure_current_version_idle(**core, "openmw").error(),
              "Wait for the check of this game's files to finish.");
    {
      core::FileWorkMark beside(**core, store, "shipwright", core::FileWork::verification);
      EXPECT_EQ(core::ensure_current_version_idle(**core, "shipwright").error(),
                "Wait for the check of this game's files to finish.");
      // Ended by hand because the test still holds the lock, which the destructor would otherwise
      // take for itself.
      beside.end(**core);
    }
    uninstall->end(**core);  // under the caller's lock
    EXPECT_TRUE(core::ensure_game_idle(**core, "zelda64"));
  }  // the others end under a lock of their own
  EXPECT_EQ(refusal("openmw"), "");
  EXPECT_EQ(refusal("shipwright"), "");
}

// An end under a lock whose holder then throws is put back with the record,
// so the mark's own end still comes: the game is never left busy.
TEST(BusyGuard, FileWorkEndedByAHolderThatThrowsEndsWithTheMark) {
  auto store = runtime::make_shared_store(test_support::make_test_core("/nonexistent"));
  {
    std::optional<core::FileWorkMark> uninstall;
    {
      auto core = store->lock();
      uninstall.emplace(**core, store, "zelda64", core::FileWork::uninstall);
    }
    try {
      // The lock belongs inside the try block: the throw destroys it during unwinding, and that is
      // when the ended record is put back.
      auto core = store->lock();
      uninstall->end(**core);
      throw std::runtime_error("a fault after the end");
    } catch (const std::runtime_error&) {
    }
    // Declared after the mark, so this lock is released first and the mark's destructor can then
    // take its own.
    auto core = store->lock();
    EXPECT_EQ(core::ensure_game_idle(**core, "zelda64").error(),
              "Wait for this game's uninstall to finish.");
  }
  auto core = store->lock();
  ASSERT_TRUE(core);
  EXPECT_TRUE(core::ensure_game_idle(**core, "zelda64"));
}

}  // namespace
