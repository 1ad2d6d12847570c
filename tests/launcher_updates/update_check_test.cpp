// Update checks against a TLS fake playing the feed host.
#include "launcher_updates/update_check.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "json/reader.hpp"
#include "launcher_updates/update_storage.hpp"
#include "platform/http.hpp"
#include "support/command_calls.hpp"
#include "support/fake_clock.hpp"
#include "support/hang_guard.hpp"
#include "support/launcher_update_fixtures.hpp"
#include "text/sha256.hpp"

namespace {

using test_support::Reply;
using test_support::UpdateWorld;

constexpr const char* FEED = "/testers/latest.json";
constexpr const char* PACKAGE_PATH = "/testers/releases/lanternoak-testers-0.15.12-linux-x86_64";
constexpr const char* CANNOT_CHECK =
    "Could not check tester releases. Your current app is unchanged. Try again when connected.";
constexpr const char* TOO_LARGE = "This tester package exceeds the supported size.";
constexpr const char* INCOMPLETE = "The update download was incomplete. Check again to retry.";
constexpr const char* BAD_SIGNATURE =
    "This update did not pass signature verification. Your app is unchanged; please report this "
    "release.";

const std::string PACKAGE = std::string(
                                "\x7f"
                                "ELF") +
                            std::string(70'000, 'p');

class UpdateCheck : public ::testing::Test {
 protected:
  UpdateCheck() { world.updates->clock = &clock; }

  void check(bool manual = true) {
    launcher_updates::run_launcher_update_check(launcher_updates::updater_source(world.app),
                                                world.updates, manual);
  }
  std::size_t requests_to(std::string_view path) const {
    std::size_t n = 0;
    for (const auto& r : world.feed.requests()) n += r.path == path;
    return n;
  }
  // The package route answers with `reply` (the manifest offers 0.15.12).
  void offer_package(Reply reply) {
    static const std::string manifest = test_support::manifest_text(
        "0.15.12", UpdateWorld::keys().sign(PACKAGE, test_support::trusted_comment_for("0.15.12")));
    world.feed.clear_routes();
    world.feed.route("GET", FEED, Reply::json(manifest));
    world.feed.route("GET", PACKAGE_PATH, std::move(reply));
  }

  // The feed answers its first request with `reply` only once the test
  // calls answer(), later ones at once; asked() waits for the first.
  struct HeldFeed {
    std::promise<void> arrived, released;
    std::shared_future<void> go_on = released.get_future().share();
    std::atomic<bool> held_one{false};
    void asked() { arrived.get_future().wait(); }
    void answer() { released.set_value(); }
  };
  void hold_feed(HeldFeed& held, Reply reply) {
    world.feed.route("GET", FEED, [&held, reply](const test_support::RecordedRequest&) {
      if (!held.held_one.exchange(true)) {
        held.arrived.set_value();
        held.go_on.wait();
      }
      return reply;
    });
  }
  // The record's last check time, stamped as a check stamps it.
  void stamp_checked_at(std::int64_t unix_millis) {
    const auto now = clock.system_now();
    clock.set_unix_millis(unix_millis);
    launcher_updates::stamp_update_checked_at(*world.updates);
    clock.set_system(now);
  }
  // Until the check the user asked for waits for the busy flag (or has run).
  void wait_for_the_press() {
    const auto deadline = test_support::hang_deadline();
    while (!world.updates->manual_check_asked && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_TRUE(world.updates->manual_check_asked);
  }

  test_support::FakeClock clock{
      std::chrono::system_clock::time_point(std::chrono::milliseconds(1'796'113'800'000))};
  UpdateWorld world;
};

TEST_F(UpdateCheck, DownloadsVerifiesAndStages) {
  world.offer("0.15.12", PACKAGE);
  check();
  const auto s = world.status();
  EXPECT_EQ(s.status, "ready");
  EXPECT_EQ(s.version, "0.15.12");
  EXPECT_EQ(s.notes, "Faster start");
  EXPECT_EQ(s.downloaded, PACKAGE.size());
  EXPECT_EQ(s.total, PACKAGE.size());
  EXPECT_EQ(s.checked_at, 1'796'113'800'000u);
  EXPECT_EQ(s.error, std::nullopt);
  EXPECT_EQ(world.read("package.exe"), PACKAGE);
  const auto staged = json::parse(world.read("staged.json")).value();
  EXPECT_EQ(staged["sha256"], text::sha256_hex(PACKAGE));
  EXPECT_EQ(staged["size"], PACKAGE.size());
  EXPECT_EQ(staged.begin().key(), "manifest");
  EXPECT_FALSE(world.exists("package.exe.pending"));

  const auto requests = world.feed.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, FEED);
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "lanternoak-testers-updater/0.15.11");
  EXPECT_EQ(requests[1].path, PACKAGE_PATH);
  EXPECT_EQ(requests[1].header("User-Agent"), "lanternoak-testers-updater");
  EXPECT_EQ(requests[1].header("Accept"), std::nullopt);

  // The next check finds the staged update and leaves the feed alone.
  world.feed.clear_requests();
  launcher_updates::mark_update_idle(*world.updates);
  check(false);
  EXPECT_EQ(world.status().status, "ready");
  EXPECT_TRUE(world.feed.requests().empty());
}

// A check that throws on its way (here where it asks, through the probe,
// whether it may go on: before the feed request, after it, and in the
// download) ends failed with a sentence, its busy flag given back, and the
// next check stages the update. On the checker's thread an exception that
// escaped would end the launcher.
TEST_F(UpdateCheck, ACheckThatThrowsEndsFailedAndTheNextStages) {
  world.offer("0.15.12", PACKAGE);
  const struct {
    int throwing_call;  // of the probe
    const char* error;
  } cases[] = {{1, CANNOT_CHECK}, {2, CANNOT_CHECK}, {3, "The update download was interrupted."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.throwing_call);
    std::atomic<int> calls{0};
    std::atomic<int> throwing_call{c.throwing_call};
    auto updates = std::make_shared<launcher_updates::LauncherUpdates>(
        world.folder(),
        [&]() -> Result<launcher_updates::RestartBlockers> {
          if (++calls == throwing_call) throw std::bad_alloc();
          return launcher_updates::RestartBlockers{};
        },
        world.status());
    updates->clock = &clock;
    const auto source = launcher_updates::updater_source(world.app);
    launcher_updates::run_launcher_update_check(source, updates, true);
    auto s = launcher_updates::read_update_status(*updates);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(s->status, "error");
    EXPECT_EQ(s->error, c.error);
    EXPECT_FALSE(updates->busy);
    throwing_call = 0;
    launcher_updates::run_launcher_update_check(source, updates, true);
    EXPECT_EQ(launcher_updates::read_update_status(*updates)->status, "ready");
    ASSERT_TRUE(launcher_updates::remove_staged_update_files(world.folder()));
  }
}

TEST_F(UpdateCheck, FeedAnswers) {
  const struct {
    const char* name;
    Reply reply;
    const char* status;
    std::optional<std::string> error;
  } cases[] = {
      {"204", Reply::json("", 204), "current", std::nullopt},
      {"equal", Reply::json(R"({"version":"0.15.11","platforms":{}})"), "current", std::nullopt},
      {"302", Reply::redirect("https://testers-feed.marrowvista.games/other.json"), "error",
       CANNOT_CHECK},
      {"500", Reply::json("", 500), "error", CANNOT_CHECK},
      {"not JSON", Reply::json("<html>"), "error", CANNOT_CHECK},
      {"bad pub_date",
       Reply::json(R"({"version":"0.15.12","pub_date":"yesterday","signature":"s","url":")" +
                   test_support::package_address("0.15.12") + R"("})"),
       "error", CANNOT_CHECK},
      {"other address",
       Reply::json(
           R"({"version":"0.15.12","url":"https://testers-feed.marrowvista.games/x","signature":"s"})"),
       "error",
       "The tester release feed contains an unexpected package. The update was not installed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.feed.clear_routes();
    world.feed.clear_requests();
    world.feed.route("GET", FEED, c.reply);
    stamp_checked_at(5);
    check();
    const auto s = world.status();
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.error, c.error);
    // Only an answer that came through stamps the time; nothing is followed.
    EXPECT_EQ(s.checked_at, c.error == CANNOT_CHECK ? 5u : 1'796'113'800'000u);
    EXPECT_EQ(world.feed.requests().size(), 1u);
  }
}

TEST_F(UpdateCheck, AnUnreachableFeedKeepsTheLastCheckTime) {
  platform::http::Routing dead;
  dead.connect_to = {"testers-feed.marrowvista.games:443:127.0.0.1:1"};
  platform::http::set_routing(dead);
  stamp_checked_at(5);
  check();
  EXPECT_EQ(world.status().status, "error");
  EXPECT_EQ(world.status().error, CANNOT_CHECK);
  EXPECT_EQ(world.status().checked_at, 5u);
}

TEST_F(UpdateCheck, PackageAnswers) {
  const auto body = [](std::string bytes, Reply::Framing framing) {
    Reply r;
    r.body = std::move(bytes);
    r.content_type = "application/octet-stream";
    r.framing = framing;
    return r;
  };
  Reply short_body = body(std::string(1'000, 'x'), Reply::Framing::length);
  short_body.close_after = 999;
  Reply over_cap;
  over_cap.framing = Reply::Framing::chunked;
  over_cap.generated_size = 67'108'865;
  Reply at_cap;
  at_cap.generated_size = 67'108'864;
  Reply over_announced;
  over_announced.generated_size = 67'108'865;
  const struct {
    const char* name;
    Reply reply;
    const char* error;
    std::uint64_t downloaded;
  } cases[] = {
      {"302", Reply::redirect("https://testers-feed.marrowvista.games/elsewhere"),
       "The tester package is not available yet. Check again shortly.", 0},
      {"404", Reply::json("", 404), "The tester package is not available yet. Check again shortly.",
       0},
      {"announced 0", body("", Reply::Framing::length), TOO_LARGE, 0},
      {"announced over the cap", over_announced, TOO_LARGE, 0},
      {"over the cap unannounced", over_cap, TOO_LARGE, 67'108'864},
      {"at the cap", at_cap, BAD_SIGNATURE, 67'108'864},
      {"empty body", body("", Reply::Framing::chunked), INCOMPLETE, 0},
      {"999 of 1,000", short_body, INCOMPLETE, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offer_package(c.reply);
    check();
    const auto s = world.status();
    EXPECT_EQ(s.status, "error");
    EXPECT_EQ(s.error, c.error);
    // Over the cap, the count stops at the last read that still fitted.
    if (std::string_view(c.name) == "over the cap unannounced") {
      EXPECT_LE(s.downloaded, c.downloaded);
      EXPECT_GT(s.downloaded, c.downloaded - 65'536);
    } else {
      EXPECT_EQ(s.downloaded, c.downloaded);
    }
    EXPECT_FALSE(world.exists("package.exe"));
    EXPECT_FALSE(world.exists("staged.json"));
  }
}

TEST_F(UpdateCheck, ABadSignatureWritesNothing) {
  world.offer("0.15.12", PACKAGE, "0.15.13");
  check();
  EXPECT_EQ(world.status().status, "error");
  EXPECT_EQ(world.status().error, BAD_SIGNATURE);
  EXPECT_FALSE(std::filesystem::exists(world.folder()));
}

TEST_F(UpdateCheck, OfflineSwitchedOnMidBodyPausesWithinOneChunk) {
  std::promise<void> held, released;
  auto release = released.get_future().share();
  Reply reply;
  reply.body = PACKAGE;
  reply.content_type = "application/octet-stream";
  reply.hold_after = 40'000;
  reply.hold = [&held, release] {
    held.set_value();
    release.wait();
  };
  offer_package(reply);
  std::thread running([this] { check(); });
  held.get_future().wait();
  // Every byte sent before the hold has arrived.
  while (world.status().downloaded < 40'000) std::this_thread::yield();
  world.set_offline(true);
  released.set_value();
  running.join();
  const auto s = world.status();
  EXPECT_EQ(s.status, "paused");
  EXPECT_EQ(s.error, std::nullopt);
  EXPECT_EQ(s.downloaded, 40'000u);
  EXPECT_EQ(s.total, PACKAGE.size());
  EXPECT_FALSE(world.exists("package.exe"));
}

TEST_F(UpdateCheck, ASettingsSaveDuringTheFeedRequestPauses) {
  HeldFeed feed;
  hold_feed(feed, Reply::json(test_support::manifest_text("0.15.12", "s")));
  std::thread running([this] { check(); });
  feed.asked();
  ASSERT_TRUE(launcher_updates::save_launcher_update_options(*world.updates, true));
  feed.answer();
  running.join();
  EXPECT_EQ(world.status().status, "paused");
  EXPECT_EQ(world.status().error, std::nullopt);
  EXPECT_EQ(world.status().checked_at, std::nullopt);
  EXPECT_EQ(requests_to(PACKAGE_PATH), 0u);
}

TEST_F(UpdateCheck, TwoChecksAtOnceRunOne) {
  HeldFeed feed;
  hold_feed(feed, Reply::json("", 204));
  std::thread first([this] { check(); });
  feed.asked();
  // A mark that a check's start would clear.
  launcher_updates::set_update_downloaded(*world.updates, 77);
  check();       // a press while the user's check runs is answered by it
  check(false);  // an automatic one finds the busy flag taken
  EXPECT_EQ(world.status().status, "checking");
  EXPECT_EQ(world.status().downloaded, 77u);
  feed.answer();
  first.join();
  EXPECT_EQ(world.status().status, "current");
  EXPECT_EQ(requests_to(FEED), 1u);
}

TEST_F(UpdateCheck, APressDuringAnAutomaticCheckChecksAgainAfterIt) {
  HeldFeed feed;
  hold_feed(feed, Reply::json("", 204));
  std::thread automatic([this] { check(false); });
  feed.asked();
  std::thread pressed([this] { check(true); });
  wait_for_the_press();
  EXPECT_EQ(world.status().status, "checking");  // the running check shows
  feed.answer();
  automatic.join();
  pressed.join();
  EXPECT_EQ(world.status().status, "current");
  EXPECT_EQ(requests_to(FEED), 2u);
  EXPECT_FALSE(world.updates->manual_check_asked);
}

TEST_F(UpdateCheck, APressWhileTheFlagIsHeldAsksTheFeedWithAutomaticOff) {
  ASSERT_TRUE(launcher_updates::save_launcher_update_options(*world.updates, false));
  world.feed.route("GET", FEED, Reply::json("", 204));
  // Held as an automatic check that may not ask the feed, or the restart, holds it.
  auto held = launcher_updates::BusyFlag::take(*world.updates);
  ASSERT_TRUE(held);
  std::thread pressed([this] { check(true); });
  wait_for_the_press();
  check(true);  // a second press while the first waits is answered by it
  EXPECT_EQ(world.status().status, "idle");
  EXPECT_TRUE(world.feed.requests().empty());
  held.reset();
  pressed.join();
  EXPECT_EQ(world.status().status, "current");
  EXPECT_EQ(world.status().checked_at, 1'796'113'800'000u);
  EXPECT_EQ(requests_to(FEED), 1u);
}

TEST_F(UpdateCheck, WhoMayContactTheFeed) {
  world.offer("0.15.12", PACKAGE);
  ASSERT_TRUE(launcher_updates::save_launcher_update_options(*world.updates, false));
  check(false);  // automatic off: nothing staged, so idle
  EXPECT_EQ(world.status().status, "idle");
  EXPECT_TRUE(world.feed.requests().empty());

  world.set_offline(true);
  check(true);  // offline: paused before the feed, never "checking"
  EXPECT_EQ(world.status().status, "paused");
  EXPECT_EQ(world.status().error, std::nullopt);
  EXPECT_TRUE(world.feed.requests().empty());

  world.set_offline(false);
  check(true);  // the user asked: the feed is contacted although automatic is off
  EXPECT_EQ(world.status().status, "ready");
}

TEST_F(UpdateCheck, AChangedStagedPackageIsReplaced) {
  world.offer("0.15.12", PACKAGE);
  world.stage("0.15.12", PACKAGE);
  world.write("package.exe", PACKAGE.substr(1) + "!");
  check(false);
  EXPECT_EQ(world.status().status, "ready");
  EXPECT_EQ(world.read("package.exe"), PACKAGE);
  EXPECT_EQ(requests_to(PACKAGE_PATH), 1u);
}

TEST_F(UpdateCheck, TheCommandsAnswerBeforeTheirCheckEnds) {
  HeldFeed feed;
  hold_feed(feed, Reply::json("", 204));
  EXPECT_EQ(test_support::call_command(world.app, "launcher_update_check"), "null");
  feed.asked();
  EXPECT_EQ(world.status().status, "checking");
  feed.answer();
  while (world.status().status == "checking") std::this_thread::yield();
  EXPECT_EQ(world.status().status, "current");
}

TEST_F(UpdateCheck, SwitchingAutomaticOnStartsACheck) {
  world.feed.route("GET", FEED, Reply::json("", 204));
  EXPECT_EQ(test_support::call_command(world.app, "launcher_update_preferences",
                                       R"({"automatic":false})"),
            "null");
  EXPECT_EQ(world.status().status, "idle");
  EXPECT_EQ(
      test_support::call_command(world.app, "launcher_update_preferences", R"({"automatic":true})"),
      "null");
  while (world.status().status != "current") std::this_thread::yield();
  EXPECT_EQ(requests_to(FEED), 1u);
}

}  // namespace
