/*
 * Drives the community areas' send functions, and the command body above them, against a scripted
 * local web service and compares the request that leaves and the result or text that comes back.
 * The first fixture calls the send functions directly; the second goes through
 * community_command_body, which adds the checks on lock, offline mode, session and action. Both
 * share the base fixture's service, which keeps the requests it receives and answers by method and
 * path, so a reply has to be scripted before the send that should get it. A send without a script
 * relies on the service's own default answer being a success. Failures are compared as whole
 * texts, so a change of wording has to be made here too.
 */
#include "hub/community_request.hpp"

#include <gtest/gtest.h>

#include "hub/community_areas.hpp"
#include "hub/community_commands.hpp"
#include "json/reader.hpp"
#include "json/writer.hpp"
#include "support/web_service_fixture.hpp"
#include "text/base64.hpp"

namespace {

using hub_test::HubTest;
using test_support::FakeServer;
using test_support::Reply;

// The parse result is dereferenced unchecked, so the text must be valid JSON; it need not be an
// object, which the refusal tests use.
json::Value data(const std::string& text) { return *json::parse(text); }

// One string stands for the whole value, so a single comparison also covers the order of the
// members.
std::string compact(const json::Value& value) { return *json::write(value, json::Form::compact); }

// An object whose compact JSON is exactly `bytes` long.
json::Value data_of_size(std::size_t bytes) {
  // The frame is 8 bytes, so a limit of 16'000 gives 15'992 letters, none of which JSON escapes. A
  // size below 8 would wrap the unsigned subtraction.
  const std::string frame = R"({"x":""})";
  return json::Value::object({{"x", std::string(bytes - frame.size(), 'd')}});
}

class CommunityRequestTest : public HubTest {};

// Both kinds of refusal share one text and happen before anything is sent.
TEST_F(CommunityRequestTest, RefusesDataThatIsNotAnObjectOrOverTheAreasLimit) {
  for (const char* text : {"[]", "\"text\"", "12", "true", "null"}) {
    // The size cases below show that "report" is a valid action here, so only the data can cause
    // the refusal.
    const auto r = hub::send_hub_action("report", data(text), std::nullopt);
    ASSERT_FALSE(r) << text;
    EXPECT_EQ(r.error(), "The community request is too large or invalid.");
  }
  EXPECT_TRUE(service.requests().empty());

  // An action with the largest data it takes, counted in bytes of compact JSON.
  struct Case {
    hub::AreaFunction send;
    const char* action;
    std::size_t limit;
  };
  // The limit depends on the action as well as the area: creators takes 1'600'000 bytes for
  // media-upload but 64'000 for media-remove.
  const Case cases[] = {
      {&hub::send_hub_action, "report", 1'600'000},
      {&hub::send_forums_action, "reply", 65'000},
      {&hub::send_friends_action, "send", 16'000},
      {&hub::send_messages_action, "send", 20'000},
      {&hub::send_creators_action, "media-upload", 1'600'000},
      {&hub::send_creators_action, "media-remove", 64'000},
      {&hub::send_curators_action, "report", 64'000},
      // A GET's data counts whole, members that never reach the query too.
      {&hub::send_friends_action, "snapshot", 16'000},
  };
  for (const auto& c : cases) {
    // Clearing here makes the count at the end of the loop cover this case's two sends alone.
    service.clear_requests();
    const auto at_limit = c.send(c.action, data_of_size(c.limit), std::nullopt);
    EXPECT_TRUE(at_limit) << c.action << " " << c.limit << ": " << (at_limit ? "" : at_limit.error());
    const auto over = c.send(c.action, data_of_size(c.limit + 1), std::nullopt);
    ASSERT_FALSE(over) << c.action;
    EXPECT_EQ(over.error(), "The community request is too large or invalid.");
    // One request for two sends: the data at the limit went out, the data one byte longer did not.
    EXPECT_EQ(service.requests().size(), 1u) << c.action;
  }
}

TEST_F(CommunityRequestTest, SendsTheQueryOrTheSortedBodyWithTheLaunchersHeaders) {
  // Three shapes of request: a GET with query members and a session, a GET whose one member the
  // query does not know, and a PUT with a body.
  ASSERT_TRUE(hub::send_friends_action(
      "lookup", data(R"({"zz":1,"q":"ann lee","handle":"","view":"all"})"), hub_test::TOKEN_A));
  ASSERT_TRUE(hub::send_friends_action("snapshot", data(R"({"unlisted":"x"})"), std::nullopt));
  ASSERT_TRUE(hub::send_hub_action("profile", data(R"({"revision":2,"bio":"hi","q":"x"})"),
                                   std::nullopt));
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 3u);

  EXPECT_EQ(sent[0].method, "GET");
  // The order is neither the data's (zz, q, handle, view) nor the alphabet's, so it comes from the
  // action's own list. The unknown zz is dropped, the space becomes a plus, and an empty handle is
  // still sent.
  EXPECT_EQ(sent[0].target, "/api/friends/lookup?view=all&q=ann+lee&handle=");
  EXPECT_EQ(sent[0].header("X-Lanternoak-Session"), hub_test::TOKEN_A);
  EXPECT_EQ(sent[0].header("User-Agent"), "lanternoak/0.15.11");
  // A GET has no body, so it must not announce a type for one.
  EXPECT_FALSE(sent[0].header("Content-Type"));
  EXPECT_EQ(sent[0].body, "");

  EXPECT_EQ(sent[1].target, "/api/friends/snapshot");  // no "?" without pairs
  // Without a session the header is absent, not sent with an empty value.
  EXPECT_FALSE(sent[1].header("X-Lanternoak-Session"));

  EXPECT_EQ(sent[2].method, "PUT");
  EXPECT_EQ(sent[2].target, "/api/hub/profile");  // a body, never a query
  EXPECT_EQ(sent[2].header("Content-Type"), "application/json");
  // Sorted by name: revision comes first in the data and last here. The member q, which the lookup
  // put in its query, is ordinary body data for this action.
  EXPECT_EQ(sent[2].body, R"({"bio":"hi","q":"x","revision":2})");
}

// Each reply goes to both areas because they report a JSON refusal differently: hub fails with the
// bare message, friends with a JSON text of code, message and status. Failures to read, size or
// parse the reply have the same text in both.
TEST_F(CommunityRequestTest, TurnsEachReplyIntoItsResultOrText) {
  // A live second server makes a followed redirect visible as a recorded request; a dead address
  // would show only as some failure.
  FakeServer elsewhere;
  const std::string far = "https://127.0.0.1:" + std::to_string(elsewhere.port()) + "/taken";
  Reply moved = test_support::json_reply(R"({"error":"Moved for good."})", 302);
  moved.headers.emplace_back("Location", far);
  Reply moved_plain = Reply::redirect(far);
  Reply deep_ok = test_support::nested_arrays(127);
  deep_ok.body.insert(1, "1,");  // still 127 levels

  // A text starting with "ok " asks for success, and what follows those three characters is the
  // expected compact JSON; "ok *" leaves the value unchecked, for bodies too long to spell out.
  // Other texts, the empty one included, are the exact failure.
  struct Case {
    const char* name;
    Reply reply;
    const char* hub;      // result or failure of the "hub" area
    const char* friends;  // and of "friends"
  };
  // An empty error text counts as given and is passed on as it is, while a missing one gets the
  // general text. A code that is not a string, such as 7, is replaced by request_failed. A 302
  // with JSON is handled like the 4xx replies. The largest body accepted is 512 * 1024 = 524'288
  // bytes.
  const Case cases[] = {
      {"object, members sorted", test_support::json_reply(R"({"b":1,"a":{"d":2,"c":3}})"),
       R"(ok {"a":{"c":3,"d":2},"b":1})", R"(ok {"a":{"c":3,"d":2},"b":1})"},
      {"array", test_support::json_reply("[1,2]"), "ok [1,2]", "ok [1,2]"},
      {"number", test_support::json_reply("42"), "ok 42", "ok 42"},
      {"trailing space", test_support::json_reply("{} \n"), "ok {}", "ok {}"},
      {"empty", test_support::json_reply(""),
       "The community service returned an unexpected response.",
       "The community service returned an unexpected response."},
      {"trailing text", test_support::json_reply("{} x"),
       "The community service returned an unexpected response.",
       "The community service returned an unexpected response."},
      {"404 html", test_support::html_reply(404),
       "The community service returned an unexpected response.",
       "The community service returned an unexpected response."},
      {"401 with error and code",
       test_support::json_reply(R"({"error":"Sign in again.","code":"unauthorised"})", 401),
       "Sign in again.", R"({"code":"unauthorised","message":"Sign in again.","status":401})"},
      {"409 without either", test_support::json_reply(R"({"code":7})", 409),
       "The community request failed.",
       R"({"code":"request_failed","message":"The community request failed.","status":409})"},
      {"500 with an empty error", test_support::json_reply(R"({"error":""})", 500), "",
       R"({"code":"request_failed","message":"","status":500})"},
      {"302 with JSON", moved, "Moved for good.",
       R"({"code":"request_failed","message":"Moved for good.","status":302})"},
      {"302 without JSON", moved_plain, "The community service returned an unexpected response.",
       "The community service returned an unexpected response."},
      {"512 KiB", test_support::json_of_size(524'288), "ok *", "ok *"},
      {"512 KiB + 1", test_support::json_of_size(524'289), "The community response was too large.",
       "The community response was too large."},
      {"depth 127", deep_ok, "ok *", "ok *"},
      {"depth 128", test_support::nested_arrays(128),
       "The community service returned an unexpected response.",
       "The community service returned an unexpected response."},
      {"early close", test_support::closing_reply(10, 100),
       "Could not read the community response.", "Could not read the community response."},
  };
  for (const auto& c : cases) {
    // Both paths need their script first, since the head of the inner loop makes both requests
    // before its body runs once.
    service.script("GET", "/api/hub/snapshot", c.reply);
    service.script("GET", "/api/friends/snapshot", c.reply);
    for (const auto& [result, expected] :
         {std::pair{hub::send_hub_action("snapshot", json::Value::object(), std::nullopt), c.hub},
          std::pair{hub::send_friends_action("snapshot", json::Value::object(), std::nullopt),
                    c.friends}}) {
      const std::string want = expected;
      if (want.starts_with("ok ")) {
        ASSERT_TRUE(result) << c.name << ": " << result.error();
        if (want != "ok *") {
          EXPECT_EQ(compact(*result), want.substr(3)) << c.name;
        }
      } else {
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), want) << c.name;
      }
    }
  }
  EXPECT_TRUE(elsewhere.requests().empty());  // no redirect is followed
}

// Both replies outlast the 2-second route. The one that stalls ends as a failed read, the silent
// one as a service that could not be reached, and only that text mentions the kept draft.
TEST_F(CommunityRequestTest, TellsAStalledReplyFromNoReply) {
  // Long enough for a handshake on a busy machine, far shorter than the stalls.
  const test_support::WebServiceRoute quick{service, std::chrono::seconds(2)};
  service.script("GET", "/api/hub/snapshot", test_support::stalled_reply(std::chrono::seconds(4)));
  Reply silent = test_support::json_reply("{}");
  // The reply itself would be a success, so the delay alone can cause the failure.
  silent.delay = std::chrono::seconds(4);
  service.script("GET", "/api/forums/snapshot", silent);

  const auto stalled = hub::send_hub_action("snapshot", json::Value::object(), std::nullopt);
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.error(), "Could not read the community response.");
  const auto unanswered = hub::send_forums_action("snapshot", json::Value::object(), std::nullopt);
  ASSERT_FALSE(unanswered);
  EXPECT_EQ(unanswered.error(),
            "Could not reach community profiles. Your unsaved draft is kept in this window.");
}

// A good image becomes an object with the single member dataUrl. The content type must match to
// the letter: a parameter, another type or other capitals are refused.
TEST_F(CommunityRequestTest, ReturnsOnlyExactWebpImageRepliesAsDataUrls) {
  struct Case {
    hub::AreaFunction send;
    const char* area;
    const char* action;
    Reply reply;
    const char* failure;  // nullptr: a data URL
  };
  // Each size limit is tried at its last accepted byte and, for avatar and the creators' media,
  // one byte beyond: 65'536 for an avatar, 262'144 for media. An image of no bytes is accepted.
  const Case cases[] = {
      {&hub::send_hub_action, "hub", "avatar", test_support::webp_reply(65'536), nullptr},
      {&hub::send_hub_action, "hub", "avatar", test_support::webp_reply(65'537),
       "The community response was too large."},
      {&hub::send_hub_action, "hub", "avatar", test_support::webp_reply(0), nullptr},
      {&hub::send_hub_action, "hub", "avatar", test_support::webp_reply(10, "image/webp; q=1"),
       "The community service returned an unexpected image."},
      {&hub::send_hub_action, "hub", "avatar", test_support::webp_reply(10, "image/png"),
       "The community service returned an unexpected image."},
      {&hub::send_hub_action, "hub", "avatar", test_support::webp_reply(10, "Image/WebP"),
       "The community service returned an unexpected image."},
      {&hub::send_creators_action, "creators", "media", test_support::webp_reply(262'144), nullptr},
      {&hub::send_creators_action, "creators", "media", test_support::webp_reply(262'145),
       "The community response was too large."},
      {&hub::send_curators_action, "curators", "media", test_support::webp_reply(262'144), nullptr},
      // A refusal is not an image: it goes through the JSON rules.
      {&hub::send_hub_action, "hub", "avatar",
       test_support::json_reply(R"({"error":"No avatar yet."})", 404), "No avatar yet."},
  };
  for (const auto& c : cases) {
    const std::string path = std::string("/api/") + c.area + "/" + c.action;
    service.script("GET", path, c.reply);
    const auto result = c.send(c.action, data(R"({"handle":"ann"})"), std::nullopt);
    if (c.failure) {
      ASSERT_FALSE(result) << path << " " << c.reply.content_type << " " << c.reply.body.size();
      EXPECT_EQ(result.error(), c.failure);
      // A failure holds no value, so the data URL check below must not be reached.
      continue;
    }
    ASSERT_TRUE(result) << path << " " << c.reply.body.size() << ": " << result.error();
    // Built from the very bytes the service sent; for the empty image the text ends right after
    // the comma.
    EXPECT_EQ(compact(*result),
              R"({"dataUrl":"data:image/webp;base64,)" + text::base64(c.reply.body) + R"("})");
  }

  // An avatar upload is a POST, and its answer is JSON.
  service.script("POST", "/api/hub/avatar", test_support::json_reply(R"({"saved":true})"));
  // The same action went out as a GET for a handle above and is a POST for an image member, even a
  // null one, so the data decides the method. The reply to the POST is not held to the image
  // rules.
  const auto upload = hub::send_hub_action("avatar", data(R"({"image":null})"), std::nullopt);
  ASSERT_TRUE(upload) << upload.error();
  EXPECT_EQ(compact(*upload), R"({"saved":true})");
}

// The command body: gate, then the area function on the blocking pool.
class AreaCommandTest : public HubTest {
 protected:
  // Uses the fixture's store and clock, so set_offline, hold_session, poison and clock.advance
  // shape the next run.
  Result<json::Value> run(const std::string& action, const json::Value& d,
                          const hub::AreaCommand& command = HUB) {
    return hub::community_command_body(command, store, action, d, clock);
  }
  // Static because a default argument cannot name a non-static member. The last text is what the
  // caller gets when the area function throws.
  static constexpr hub::AreaCommand HUB{"hub_request", &hub::send_hub_action,
                                        "The community connection was interrupted."};
};

// Calls with two things wrong show which check comes first: an unknown action with bad data is
// refused for the action, and an unknown action while offline is refused for offline mode.
TEST_F(AreaCommandTest, ChecksInOrderLockOfflineSessionActionThenData) {
  // Action names are matched by case: "snapshot" is accepted, "Snapshot" is not.
  const auto unknown = run("Snapshot", data("[1]"));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Unknown community action.");  // the action before the data

  // The wording for an unknown action follows the area. The "x" would appear only if the area
  // function threw, so any text will do.
  const hub::AreaCommand forums{"forum_request", &hub::send_forums_action, "x"};
  const auto ack = run("ack", json::Value::object(), forums);
  ASSERT_FALSE(ack);
  EXPECT_EQ(ack.error(), "Unknown discussion action.");

  set_offline(true);
  for (const char* action : {"nonsense", "snapshot"}) {
    const auto offline = run(action, json::Value::object());
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error(), "Turn off offline mode in Settings to use community features.");
  }
  // The unknown actions and the offline calls alike ended before anything was sent.
  EXPECT_TRUE(service.requests().empty());

  // With offline mode off and a valid action, the poisoned store is the only obstacle left.
  // Poisoning comes last because nothing in the test undoes it.
  set_offline(false);
  poison();
  const auto busy = run("snapshot", json::Value::object());
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error(), "Library busy.");
}

TEST_F(AreaCommandTest, SendsALiveSessionAndDropsAnExpiredOne) {
  hold_session(hub_test::TOKEN_A, 60);
  ASSERT_TRUE(run("snapshot", json::Value::object()));
  // Moves the clock exactly to the end of the 60 seconds, which already counts as expired.
  clock.advance(std::chrono::seconds(60));
  // An expired session does not fail the call; the request goes out without one.
  ASSERT_TRUE(run("snapshot", json::Value::object()));
  const auto sent = service.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("X-Lanternoak-Session"), hub_test::TOKEN_A);
  EXPECT_FALSE(sent[1].header("X-Lanternoak-Session"));
  // The expired session is gone from the store too, not just left out of the request.
  EXPECT_FALSE(session());
}

// Matches the signature of an area function so that an AreaCommand can hold it. The text it throws
// must not reach the caller.
Result<json::Value> throwing_area(const std::string&, const json::Value&,
                                  const std::optional<std::string>&) {
  throw std::runtime_error("a fault in the blocking work");
}

TEST_F(AreaCommandTest, WorkThatThrowsGivesTheInterruptionTextAndTheNextCallWorks) {
  const hub::AreaCommand broken{"hub_request", &throwing_area,
                                "The community connection was interrupted."};
  const auto lost = run("snapshot", json::Value::object(), broken);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), "The community connection was interrupted.");
  // The real area function works straight afterwards, so the throw left nothing locked or stuck.
  EXPECT_TRUE(run("snapshot", json::Value::object()));

  // A failure of the request itself is passed on, not the interruption text.
  service.script("GET", "/api/hub/snapshot", test_support::html_reply(500));
  const auto failed = run("snapshot", json::Value::object());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "The community service returned an unexpected response.");
}

}  // namespace
