/*
 * Runs the collection account's actions against a fake web service. An action enters through
 * collectible_request_body, which decides from the offline setting and the held session whether to
 * answer locally, refuse or send; the requests recorded by the fake show what was really sent. The
 * fixture supplies the clock and runs detached jobs itself, so expiry can be stepped and
 * background work waited for. Results are flattened to one string, which lets tables compare
 * successes and failures alike. The last test calls send_collectibles_request directly to check
 * its limits and how it reads replies.
 */
#include "hub/collectible_account.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

#include "hub/collectibles_request.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "support/web_service_fixture.hpp"

namespace {

using hub_test::CODE_A;
using hub_test::CODE_B;
using hub_test::TOKEN_A;
using hub_test::TOKEN_B;
using test_support::Reply;

// The result is dereferenced unchecked, so the text must be valid JSON.
json::Value data(const std::string& text) {
  return *json::parse(text);
}
std::string compact(const json::Value& value) {
  return *json::write(value, json::Form::compact);
}
// The "fails: " prefix keeps an error apart from a success that happens to carry the same text.
std::string outcome(const Result<json::Value>& r) {
  return r ? compact(*r) : "fails: " + r.error();
}

// Unlocks "g<i>" / "a<j>" in the journal, `count` in all.
void fill_journal(runtime::Core& core, int games, int per_game) {
  // Numbering starts at 10 so that names have two digits and sort as text in numeric order; "g2"
  // would sort after "g10". Three games of 20 give g10 to g12, with a10 to a29 in each.
  for (int g = 0; g < games; ++g)
    for (int a = 0; a < per_game; ++a)
      core.automatic_progress.journal.edit()
          .unlocked["g" + std::to_string(10 + g)]["a" + std::to_string(10 + a)] =
          progress::Unlock{1000, "adapter", 2, std::string(64, 'e')};
}

class CollectibleAccountTest : public hub_test::HubTest {
 protected:
  // Pairs each code with the token that connecting with it yields. Tests that need an open session
  // on the service open it themselves.
  void SetUp() override {
    service.add_account(CODE_A, TOKEN_A);
    service.add_account(CODE_B, TOKEN_B);
  }
  Result<json::Value> run(const std::string& action, const json::Value& d = json::Value::object()) {
    return hub::collectible_request_body(store, action, d, services());
  }
  hub::CollectibleServices services() {
    // The future is stored because one returned by std::async blocks in its destructor. Dropping
    // it here would make the action wait for the very job it meant to leave running.
    return {&clock, &hub::send_collectibles_request, [this](std::function<void()> job) {
              std::lock_guard lock(detached_mutex);
              detached.push_back(std::async(std::launch::async, std::move(job)));
            }};
  }
  // Work the action left running, finished before the next case opens a session it could end.
  void finish_detached() {
    // The lock is held during the wait, so a job must not hand over another job: that would need
    // the same mutex and neither side could go on.
    std::lock_guard lock(detached_mutex);
    for (auto& job : detached) job.wait();
    detached.clear();
  }
  // Jobs may still use the fixture, so they have to end before it is destroyed.
  void TearDown() override { finish_detached(); }

  std::mutex detached_mutex;
  std::vector<std::future<void>> detached;
};

TEST_F(CollectibleAccountTest, AnswersEachActionByTheSituation) {
  enum Situation { offline, no_session, with_session };
  const std::string not_connected = "fails: Connect your collection account first.";
  const std::string offline_text =
      "fails: Enable online features in Settings to use cloud cards and trading.";
  const std::string manual =
      "fails: Achievements unlock from game progress. Manual claims are no longer accepted.";
  struct Case {
    const char* action;
    Situation situation;
    std::string outcome;
    const char* sent;  // "METHOD path" the fake saw, with the token when a session is held
  };
  // The rows also fix the order of the checks. "progress" is refused in every situation, so that
  // comes first. "fly" is called unknown only when online with a session, so the offline setting
  // and the session are looked at before the name. "snapshot" answers that it is not connected
  // where other actions fail, and "disconnect" sends even while offline, provided there is a token
  // to revoke.
  const std::vector<Case> cases{
      {"progress", offline, manual, nullptr},
      {"progress", no_session, manual, nullptr},
      {"progress", with_session, manual, nullptr},
      {"disconnect", offline, R"({"connected":false})", "POST /api/collectibles/disconnect"},
      {"disconnect", no_session, R"({"connected":false})", nullptr},
      {"disconnect", with_session, R"({"connected":false})", "POST /api/collectibles/disconnect"},
      {"snapshot", offline, R"({"connected":false})", nullptr},
      {"snapshot", no_session, R"({"connected":false})", nullptr},
      {"snapshot", with_session, R"({"cards":[],"connected":true})",
       "GET /api/collectibles/snapshot"},
      {"connect", offline, offline_text, nullptr},
      {"connect", no_session, R"({"connected":true})", "POST /api/collectibles/connect"},
      {"connect", with_session, R"({"connected":true})", "POST /api/collectibles/connect"},
      {"progress-sync", offline, offline_text, nullptr},
      {"progress-sync", no_session, not_connected, nullptr},
      {"progress-sync", with_session, R"({"accepted":0})", "POST /api/collectibles/progress-sync"},
      {"trading", offline, offline_text, nullptr},
      {"trading", no_session, not_connected, nullptr},
      {"craft", with_session, R"({"ok":true})", "POST /api/collectibles/craft"},
      {"fly", offline, offline_text, nullptr},
      {"fly", no_session, not_connected, nullptr},
      {"fly", with_session, "fails: Unknown collection action.", nullptr},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(c.action) + " in situation " + std::to_string(c.situation);
    // A fresh core for each row keeps a session left by the previous row from changing the
    // outcome.
    store = hub_test::online_core(c.situation == offline);
    service.clear_requests();
    // Offline rows hold a session too, which is why an offline disconnect has something to send.
    // The token is set on both sides: held by the program and known to the service.
    if (c.situation != no_session) {
      hold_session(TOKEN_B);
      service.open_session(TOKEN_B);
    }
    // TOKEN_B is held while CODE_A yields TOKEN_A, so a connect that really replaced the session
    // can be told from one that left it alone.
    const auto d = std::string(c.action) == "connect" ? data(R"({"code":")" + CODE_A + R"("})")
                                                      : json::Value::object();
    EXPECT_EQ(outcome(run(c.action, d)), c.outcome) << name;
    if (!c.sent) {
      EXPECT_TRUE(service.requests().empty()) << name;
      continue;
    }
    finish_detached();  // the remote disconnect is not awaited by the action
    const auto sent = service.requests();
    ASSERT_EQ(sent.size(), 1u) << name;
    EXPECT_EQ(sent[0].method + " " + sent[0].path, c.sent) << name;
    // A connect is sent without a token even when a session is held.
    const bool with_token = std::string(c.action) != "connect";
    EXPECT_EQ(sent[0].header("X-Lanternoak-Session"),
              with_token ? std::optional<std::string>(TOKEN_B) : std::nullopt)
        << name;
    const std::string action = c.action;
    if (action == "connect") {
      EXPECT_EQ(session()->token, TOKEN_A) << name;
    }
    if (action == "disconnect") {
      EXPECT_FALSE(session()) << name;
    }
  }
}

TEST_F(CollectibleAccountTest, AcceptsOnlyLowerHexCodesAndTokens) {
  std::string upper(64, 'A');
  // In turn: capitals, one character short, one too many, a number, an array, and the code as bare
  // text instead of inside an object. All of them get the same hint, and none may reach the
  // service.
  for (const std::string& d :
       {R"({"code":")" + upper + R"("})", R"({"code":")" + CODE_A.substr(1) + R"("})",
        R"({"code":")" + CODE_A + R"(0"})", std::string(R"({"code":12})"), std::string("[]"),
        R"(")" + CODE_A + R"(")"}) {
    EXPECT_EQ(outcome(run("connect", data(d))),
              "fails: Paste the one-time code from your signed-in collection page.")
        << d;
  }
  EXPECT_TRUE(service.requests().empty());

  // A session is held first, so the loop can show that a bad reply does not replace it.
  hold_session(TOKEN_B);
  const std::string invalid = "fails: The account connection was not valid.";
  // The replies hold a token whose last character is a capital, no token, a token one character
  // short, and a token inside an array.
  for (const std::string& reply :
       {R"({"token":")" + std::string(63, 'a') + R"(F"})", std::string(R"({"account":"x"})"),
        R"({"token":")" + TOKEN_A.substr(1) + R"("})", R"([")" + TOKEN_A + R"("])"}) {
    service.script("POST", "/api/collectibles/connect", test_support::json_reply(reply));
    EXPECT_EQ(outcome(run("connect", data(R"({"code":")" + CODE_A + R"("})"))), invalid) << reply;
    EXPECT_EQ(session()->token, TOKEN_B) << reply;  // the earlier session is kept
  }
  // A refused code keeps it too, and the service's text is passed on.
  service.script("POST", "/api/collectibles/connect",
                 test_support::json_reply(R"({"error":"That code has expired."})", 401));
  EXPECT_EQ(outcome(run("connect", data(R"({"code":")" + CODE_A + R"("})"))),
            "fails: That code has expired.");
  EXPECT_EQ(session()->token, TOKEN_B);
}

TEST_F(CollectibleAccountTest, TheSessionExpiresEightHoursAfterTheConnect) {
  ASSERT_EQ(outcome(run("connect", data(R"({"code":")" + CODE_A + R"("})"))),
            R"({"connected":true})");
  // Eight hours are 8 × 3,600 = 28,800 seconds, so this is the last second in which the session
  // counts.
  clock.advance(std::chrono::seconds(28'799));
  EXPECT_EQ(outcome(run("snapshot")), R"({"cards":[],"connected":true})");
  // At exactly 28,800 seconds the session has already expired: the limit itself is outside.
  clock.advance(std::chrono::seconds(1));
  // The connect and the first snapshot were sent, so the list is emptied before checking that
  // nothing more goes out.
  service.clear_requests();
  EXPECT_EQ(outcome(run("snapshot")), R"({"connected":false})");
  // Finding the session expired also removes it; it is not merely ignored.
  EXPECT_FALSE(session());
  EXPECT_EQ(outcome(run("drop")), "fails: Connect your collection account first.");
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(CollectibleAccountTest, DisconnectRepliesAtOnceAndStillRevokesTheOldTokenWhileOffline) {
  // Holds back the service's reply until the test releases it, so the action has to answer while
  // the revocation is still open. The ten-second cap keeps the handler from waiting forever if the
  // release does not come.
  std::promise<void> release;
  auto released = release.get_future().share();
  service.script("POST", "/api/collectibles/disconnect", [released](const auto&) {
    released.wait_for(std::chrono::seconds(10));
    return test_support::json_reply(R"({"connected":false})");
  });
  hold_session(TOKEN_A, -5);  // expired already: revoking it is still the user's intent
  set_offline(true);
  EXPECT_EQ(outcome(run("disconnect")), R"({"connected":false})");
  // The local session is gone before the service has replied.
  EXPECT_FALSE(session());
  release.set_value();
  // The request is sent from another thread, so it has to be waited for before the list is read.
  ASSERT_TRUE(service.wait_for_requests(1));
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("X-Lanternoak-Session"), TOKEN_A);
  // Without data the POST still carries an empty object.
  EXPECT_EQ(sent[0].body, "{}");
}

TEST_F(CollectibleAccountTest, ProgressSyncSendsTheFirstFiftyAndChangesNoSyncField) {
  hold_session(TOKEN_A);
  service.open_session(TOKEN_A);
  progress::AutomaticProgressState before;
  {
    // The block ends this hold on the store before the action below needs the same store.
    auto core = *store->lock();
    // 3 × 20 = 60 unlocks, ten more than one request takes.
    fill_journal(*core, 3, 20);
    // The sync fields get values that stand out, so a reset or an update by the action would show
    // in the comparison at the end.
    core->automatic_progress.cloud_message = "earlier";
    core->automatic_progress.sync_backoff_seconds = 120;
    core->automatic_progress.synced_keys.edit().insert("kept");
    before = core->automatic_progress;
  }
  // The caller's own observations are ignored: the list is empty here, yet fifty are accepted,
  // taken from the journal.
  EXPECT_EQ(outcome(run("progress-sync", data(R"({"observations":[],"other":1})"))),
            R"({"accepted":50})");
  const auto batches = service.observations(TOKEN_A);
  ASSERT_EQ(batches.size(), 1u);
  ASSERT_EQ(batches[0].size(), 50u);
  // The unlock's first number and its long text are left out of what is sent.
  EXPECT_EQ(compact(batches[0][0]),
            R"({"achievementId":"a10","adapterId":"adapter","adapterVersion":2,"gameId":"g10"})");
  // g10 fills positions 0 to 19 and g11 fills 20 to 39. Position 49 is therefore the tenth of g12,
  // which is a19.
  EXPECT_EQ(batches[0][49].at("gameId"), "g12");
  EXPECT_EQ(batches[0][49].at("achievementId"), "a19");
  const auto after = (*store->lock())->automatic_progress;
  EXPECT_EQ(after.cloud_message.get(), before.cloud_message.get());
  EXPECT_EQ(after.sync_backoff_seconds, before.sync_backoff_seconds);
  EXPECT_EQ(after.next_sync, before.next_sync);
  EXPECT_EQ(after.synced_keys, before.synced_keys);
}

TEST_F(CollectibleAccountTest, LostWorkGivesTheInterruptionText) {
  hold_session(TOKEN_A);
  service.open_session(TOKEN_A);
  auto broken = services();
  // Only the sending step is replaced, and it throws instead of returning a failure. The action
  // has to turn the exception into an ordinary error text.
  broken.send = [](const std::string&, const json::Value&,
                   const std::optional<std::string>&) -> Result<json::Value> {
    throw std::runtime_error("a fault in the blocking work");
  };
  EXPECT_EQ(outcome(hub::collectible_request_body(store, "snapshot", {}, broken)),
            "fails: The collection connection was interrupted.");
  // A normal run afterwards shows that the fault left the store and the session usable.
  EXPECT_EQ(outcome(run("snapshot")), R"({"cards":[],"connected":true})");
}

TEST_F(CollectibleAccountTest, TheRequestChecksActionAndSizeBeforeSendingAndBoundsTheReply) {
  // Calls the sending step without the checks on offline setting and session, so the errors below
  // come from the step itself.
  const auto send = [](const std::string& action, const json::Value& d) {
    return outcome(hub::send_collectibles_request(action, d, TOKEN_A));
  };
  // {"x":""} takes 8 bytes, so 11,992 letters make a text of exactly 12,000, the largest accepted.
  // One letter more, as below, makes 12,001 and is refused.
  json::Value big = json::Value::object({{"x", std::string(12'000 - 8, 'd')}});
  EXPECT_EQ(send("Snapshot", {}), "fails: Unknown collection action.");
  EXPECT_EQ(send("progress", {}), "fails: Unknown collection action.");
  // The byte 0xff cannot occur in UTF-8, so this data cannot be written as JSON and is refused
  // before sending.
  json::Value bad_text = json::Value::object({{"x", std::string("\xff")}});
  EXPECT_EQ(send("drop", bad_text), "fails: Invalid collection request.");
  big["x"] = std::string(12'000 - 7, 'd');
  // The size limit holds for a GET as well, although its data is not sent as a body.
  EXPECT_EQ(send("snapshot", big), "fails: Collection request is too large.");
  EXPECT_TRUE(service.requests().empty());

  big["x"] = std::string(12'000 - 8, 'd');
  service.script("GET", "/api/collectibles/snapshot", test_support::json_reply("[1]"));
  // A reply does not have to be an object; an array is passed on as it is.
  EXPECT_EQ(send("snapshot", big), "[1]");
  EXPECT_EQ(service.requests().back().body, "");  // a GET carries no body

  struct Case {
    Reply reply;
    const char* outcome;
  };
  // The redirect must not be followed. Its status counts as a failure, and the error text in its
  // own body is reported.
  Reply moved = test_support::json_reply(R"({"error":"Moved."})", 302);
  moved.headers.emplace_back("Location", "https://community.marrowvista.games/elsewhere");
  // An error that is not text gives the general message. Object keys come back sorted, so "b"
  // before "a" is turned round. The size limit is 512 × 1,024 = 524,288 bytes: that many pass and
  // one more is refused.
  const Case cases[] = {
      {test_support::json_reply(""),
       "fails: The collection service returned an unexpected response."},
      {test_support::html_reply(200),
       "fails: The collection service returned an unexpected response."},
      {test_support::json_reply(R"({"b":[],"a":1})"), R"({"a":1,"b":[]})"},
      {test_support::json_reply(R"({"error":"Sign in again."})", 401), "fails: Sign in again."},
      {test_support::json_reply(R"({"error":5})", 401), "fails: The collection request failed."},
      {moved, "fails: Moved."},
      {test_support::json_of_size(524'288), "*"},
      {test_support::json_of_size(524'289), "fails: The collection response was too large."},
      {test_support::closing_reply(5, 50), "fails: Could not read the collection response."},
  };
  for (const auto& c : cases) {
    service.script("POST", "/api/collectibles/craft", c.reply);
    const auto got = send("craft", json::Value::object({{"card", "x"}}));
    // "*" stands for any success, since that body is too long to spell out. For the same reason a
    // failure prints just its first 80 characters.
    if (std::string(c.outcome) == "*") {
      EXPECT_FALSE(got.starts_with("fails")) << got.substr(0, 80);
    } else {
      EXPECT_EQ(got, c.outcome);
    }
  }
  EXPECT_EQ(service.requests().back().body, R"({"card":"x"})");
  EXPECT_EQ(service.requests().back().header("Content-Type"), "application/json");
  EXPECT_EQ(service.requests().back().header("User-Agent"), "lanternoak/0.15.11");

  // The request may take 300 milliseconds but the reply comes after a second, so the time limit is
  // what ends it.
  const test_support::WebServiceRoute quick{service, std::chrono::milliseconds(300)};
  Reply silent = test_support::json_reply("{}");
  silent.delay = std::chrono::seconds(1);
  service.script("POST", "/api/collectibles/offer", silent);
  EXPECT_EQ(send("offer", json::Value::object()),
            "fails: Could not reach your cloud collection. Your local achievements are kept.");
}

}  // namespace
