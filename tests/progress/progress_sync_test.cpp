/*
 * Runs sync passes against a scripted web service and checks what was posted as well as what the
 * Core recorded. Every test starts with 120 unlocks in the journal and a session for the first of
 * two accounts. A pass sends at most one batch of fifty, so the tests call it repeatedly and
 * compare the service's requests with the synced keys, the message and the wait kept in the Core.
 * Waits are tested by advancing the fixture's clock, not by sleeping.
 */
#include "progress/progress_sync.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "json/writer.hpp"
#include "support/web_service_fixture.hpp"

namespace {

using hub_test::TOKEN_A;
using hub_test::TOKEN_B;
using std::chrono::seconds;

class ProgressSyncTest : public hub_test::HubTest {
 protected:
  void SetUp() override {
    service.open_session(TOKEN_A);
    service.open_session(TOKEN_B);
    fill(store, 120);
    // Eight hours outlast the 2,730 seconds by which the wait test advances the clock, so the
    // session does not expire midway.
    hold_session(TOKEN_A, 8 * 3600);
  }
  // Unlocks g10/a100 ... spread over games of ten: journal key order is
  // game id, then achievement id.
  static void fill(const commands::SharedCore& target, int count) {
    auto core = *target->lock();
    // Item 57 becomes g15/a107. Starting at 10 and 100 keeps the numbers equally wide, so string
    // order matches numeric order up to 900 items.
    for (int i = 0; i < count; ++i)
      core->automatic_progress.journal.edit()
          .unlocked["g" + std::to_string(10 + i / 10)]["a" + std::to_string(100 + i % 10)] =
          progress::Unlock{5, "adapter", 1, std::string(64, 'f')};
  }
  void pass(const commands::SharedCore& target) {
    progress::run_progress_sync(target, {&clock, hub_test::send_collectibles});
  }
  void pass() { pass(store); }
  // Returns a copy made under the lock, so a test can set it against a later one.
  progress::AutomaticProgressState state() { return (*store->lock())->automatic_progress; }
  static std::vector<std::string> ids(const std::vector<json::Value>& batch) {
    std::vector<std::string> out;
    for (const auto& o : batch)
      out.push_back(o.at("gameId").get<std::string>() + "/" +
                    o.at("achievementId").get<std::string>());
    return out;
  }
};

// 120 unlocks make batches of 50, 50 and 20. Item 50 is g15/a100, which opens the second batch,
// and item 119 is g21/a109, which ends the third.
TEST_F(ProgressSyncTest, SendsTheBacklogInBatchesOfFiftyInJournalOrder) {
  for (int i = 0; i < 4; ++i) pass();
  const auto batches = service.observations(TOKEN_A);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].size(), 50u);
  EXPECT_EQ(batches[1].size(), 50u);
  EXPECT_EQ(batches[2].size(), 20u);
  EXPECT_EQ(ids(batches[0]).front(), "g10/a100");
  EXPECT_EQ(ids(batches[1]).front(), "g15/a100");
  EXPECT_EQ(ids(batches[2]).back(), "g21/a109");
  // The exact text also shows that the unlock's first field and its 64-character string are not
  // sent.
  EXPECT_EQ(*json::write(batches[0][0], json::Form::compact),
            R"({"achievementId":"a100","adapterId":"adapter","adapterVersion":1,"gameId":"g10"})");
  const auto after = state();
  EXPECT_EQ(after.cloud_message, "Automatic achievements synced to your connected account.");
  EXPECT_EQ(after.synced_keys.size(), 120u);
  EXPECT_EQ(service.requests().size(), 3u);  // nothing left: the fourth pass sent nothing
  // Keys differ by account, as the pass for TOKEN_B below shows, but must not contain the token
  // itself.
  for (const auto& key : after.synced_keys) EXPECT_EQ(key.find(TOKEN_A), std::string::npos);

  // A restart forgets what was reported; another account hears every unlock too.
  auto restarted = hub_test::online_core();
  fill(restarted, 120);
  hold_session(restarted, TOKEN_A, 60);
  pass(restarted);
  EXPECT_EQ(service.observations(TOKEN_A).size(), 4u);
  EXPECT_EQ(ids(service.observations(TOKEN_A)[3]).front(), "g10/a100");
  hold_session(TOKEN_B);
  pass();
  ASSERT_EQ(service.observations(TOKEN_B).size(), 1u);
  EXPECT_EQ(ids(service.observations(TOKEN_B)[0]).front(), "g10/a100");
}

TEST_F(ProgressSyncTest, FailuresWaitLongerEachTimeAndASuccessResetsTheWait) {
  bool refuse = true;
  // Guards refuse, which the reply handler reads and the test body changes.
  std::mutex m;
  service.script("POST", "/api/collectibles/progress-sync", [&](const auto&) {
    std::lock_guard lock(m);
    return refuse ? test_support::json_reply(R"({"error":"Sign in again."})", 401)
                  : test_support::json_reply("{}");
  });
  // The wait doubles from 30 to 480 seconds and then stops at 900 instead of 960; the second 900
  // shows that the limit holds.
  for (const int wait : {30, 60, 120, 240, 480, 900, 900}) {
    const auto sent = service.requests().size();
    pass();
    ASSERT_EQ(service.requests().size(), sent + 1) << wait;
    EXPECT_EQ(state().cloud_message,
              "Automatic achievements are saved locally. Cloud sync will retry while connected.");
    // One second before the wait ends nothing may be sent. The last second then makes the next
    // round's pass due.
    clock.advance(seconds(wait - 1));
    pass();
    EXPECT_EQ(service.requests().size(), sent + 1) << "still waiting after " << wait - 1 << " s";
    clock.advance(seconds(1));
  }
  {
    std::lock_guard lock(m);
    refuse = false;
  }
  pass();
  EXPECT_EQ(state().sync_backoff_seconds, 30u);
  EXPECT_EQ(state().next_sync, clock.monotonic_now());
  EXPECT_EQ(state().cloud_message, "Automatic achievements synced to your connected account.");
  pass();  // due at once after a success
  // Two successful batches of fifty; the seven refused attempts marked nothing as synced.
  EXPECT_EQ(state().synced_keys.size(), 100u);
}

TEST_F(ProgressSyncTest, OfflineNoSessionOrAnExpiredOneChangeNothing) {
  {
    // These values differ from what a success (30 seconds) or a failure message would leave, so a
    // pass that touched them would show. The block ends the lock before state() takes it again.
    auto core = *store->lock();
    core->automatic_progress.cloud_message = "earlier";
    core->automatic_progress.sync_backoff_seconds = 240;
  }
  const auto before = state();
  set_offline(true);
  pass();
  set_offline(false);
  hold_session(TOKEN_A, 0);  // expired at this very moment
  pass();
  EXPECT_TRUE(session());  // the step leaves it for the command gates to remove
  (*store->lock())->community_session = std::nullopt;
  pass();
  const auto after = state();
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(after.cloud_message.get(), before.cloud_message.get());
  EXPECT_EQ(after.sync_backoff_seconds, before.sync_backoff_seconds);
  EXPECT_EQ(after.next_sync, before.next_sync);
  EXPECT_TRUE(after.synced_keys.empty());
}

TEST_F(ProgressSyncTest, TwoPassesAtOnceSendOneRequest) {
  std::promise<void> release;
  auto released = release.get_future().share();
  // Holds back the reply so that the first pass stays in flight; the ten-second bound ends the
  // wait in any case.
  service.script("POST", "/api/collectibles/progress-sync", [released](const auto&) {
    released.wait_for(std::chrono::seconds(10));
    return test_support::json_reply("{}");
  });
  std::thread first([&] { pass(); });
  // Once the request has arrived, the first pass has marked itself in flight, so the second cannot
  // overtake it.
  ASSERT_TRUE(service.wait_for_requests(1));
  pass();  // finds the batch in flight
  EXPECT_EQ(service.requests().size(), 1u);
  release.set_value();
  first.join();
  EXPECT_FALSE(state().sync_in_flight);
  EXPECT_EQ(state().synced_keys.size(), 50u);

  // Work that throws clears the mark too.
  auto throwing = [](const std::string&, const json::Value&,
                     const std::optional<std::string>&) -> Result<json::Value> {
    throw std::runtime_error("a fault in the request");
  };
  // The exception must reach the caller and still clear the mark, or later passes would send
  // nothing. The next pass sends the second batch without the clock moving, so a throw adds no
  // wait.
  EXPECT_THROW(progress::run_progress_sync(store, {&clock, throwing}), std::runtime_error);
  EXPECT_FALSE(state().sync_in_flight);
  pass();
  EXPECT_EQ(state().synced_keys.size(), 100u);
}

}  // namespace
