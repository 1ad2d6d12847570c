// The release client against a fake GitHub on loopback: the request forms,
// GitHub's statuses, the body limit and the checks that share requests.
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/core.hpp"
#include "releases/release_cache.hpp"
#include "releases/release_checks.hpp"
#include "releases/release_client.hpp"
#include "support/fake_server.hpp"
#include "support/launch_fixtures.hpp"
#include "support/no_route_out.hpp"
#include "support/release_replies.hpp"
#include "support/test_ca.hpp"

namespace {

using test_support::FakeServer;
using test_support::release_json;
using test_support::Reply;

const std::string ZELDA = "/repos/Zelda64Recomp/Zelda64Recomp/releases/";

// Routing is shared by the whole process, so each test points api.github.com at its own server and
// takes that away again at the end. A test that needs a second server must set the routing itself.
class ReleaseFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::http::Routing r;
    // Only the connection is redirected; the client still asks for api.github.com by name. The
    // test CA is needed for the fake server's certificate to be accepted.
    r.connect_to = server.connect_to({"api.github.com"});
    r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
  }
  // Routes out stay closed after the test instead of returning to the defaults, so a later request
  // cannot reach the real GitHub by accident.
  void TearDown() override { platform::http::set_routing(test_support::no_route_out()); }
  FakeServer server;
};

TEST_F(ReleaseFetch, AsksForTheChannelsReleaseWithGitHubsHeaders) {
  server.route(
      "GET", ZELDA + "latest",
      Reply::json(release_json("Zelda64Recomp/Zelda64Recomp", "Zelda64Recompiled-Windows.zip")));
  auto info = releases::fetch_latest_release("zelda64");
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->game_id, "zelda64");
  EXPECT_EQ(info->release_id, 10u);
  ASSERT_EQ(info->assets.size(), 1u);
  // The asset's name fits the one this project expects for its Windows build, which marks it as
  // installable by the program.
  EXPECT_TRUE(info->assets[0].managed);
  const auto req = server.requests().at(0);
  EXPECT_EQ(req.target, ZELDA + "latest");
  EXPECT_EQ(req.header("Accept"), "application/vnd.github+json");
  EXPECT_EQ(req.header("X-GitHub-Api-Version"), "2022-11-28");
  EXPECT_EQ(req.header("User-Agent"), releases::release_user_agent());
  // An exact count catches a header added later, which checks by name alone would miss.
  EXPECT_EQ(req.headers.size(), 4u);  // Host, User-Agent and the two above: nothing else

  // The nightly channel asks for its tag.
  server.route("GET", "/repos/OpenEnroth/OpenEnroth/releases/tags/nightly", Reply::json("{}", 404));
  EXPECT_EQ(releases::fetch_latest_release("openenroth").error(),
            "The developer has not published a release on this project's selected channel yet.");
  EXPECT_EQ(server.requests().back().target, "/repos/OpenEnroth/OpenEnroth/releases/tags/nightly");
}

TEST_F(ReleaseFetch, PrereleaseChannelPicksTheFirstMatchingNonDraft) {
  const std::string repo = "mstan/SDGundamDimensionWarVirtualBoyRecomp";
  const std::string path = "/repos/" + repo + "/releases/";
  const std::string matching = "sdgundam-windows-x64.zip";
  // Release 1 matches but is a draft, and release 2 is published but has no matching asset.
  // Release 3 is the first to pass both tests, so neither the first entry nor the first non-draft
  // is enough.
  server.route("GET", path, [&](const test_support::RecordedRequest&) {
    return Reply::json("[" + release_json(repo, matching, true, 1) + "," +
                       release_json(repo, "notes.txt", false, 2) + "," +
                       release_json(repo, matching, false, 3) + "]");
  });
  auto info = releases::fetch_latest_release("sd-gundam-dimension-war-recompiled");
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->release_id, 3u);
  EXPECT_EQ(server.requests().back().target, path + "?per_page=10");

  FakeServer empty;
  platform::http::Routing r;
  r.connect_to = empty.connect_to({"api.github.com"});
  r.extra_ca_file = test_support::test_ca().ca_cert.string();
  // Setting the routing replaces all of it, so the CA file has to be given again along with the
  // new server.
  platform::http::set_routing(r);
  empty.route("GET", path, Reply::json("[]"));
  // An empty list arrives with a successful status, yet it must give an error because there is no
  // release to return.
  EXPECT_EQ(releases::fetch_latest_release("sd-gundam-dimension-war-recompiled").error(),
            "No downloadable build on this channel.");
}

TEST_F(ReleaseFetch, StatusesAndBrokenRepliesHaveTheirTexts) {
  // The table covers failures at three stages: the status, reading the JSON, and the content of a
  // well-formed release. The reply with tag_name twice belongs to the second stage and is refused
  // instead of one value being chosen.
  struct Case {
    int status;
    std::string body;
    const char* text;
  } cases[] = {
      {403, "{}",
       "GitHub's public request limit was reached. Cached release information is still available."},
      {429, "{}",
       "GitHub's public request limit was reached. Cached release information is still available."},
      {404, "{}",
       "The developer has not published a release on this project's selected channel yet."},
      {304, "", "GitHub returned HTTP 304."},
      {500, "{}", "GitHub returned HTTP 500."},
      {200, "{not json", "GitHub returned invalid release information."},
      {200, R"({"id":1,"tag_name":"a","tag_name":"b","html_url":"x","assets":[]})",
       "GitHub returned invalid release information."},
      {200, release_json("Zelda64Recomp/Zelda64Recomp", "a.zip", true),
       "Draft releases cannot be installed."},
  };
  // Each case gets a new server and routing, so no reply from an earlier case can answer its
  // request.
  for (const auto& c : cases) {
    FakeServer s;
    platform::http::Routing r;
    r.connect_to = s.connect_to({"api.github.com"});
    r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
    s.route("GET", ZELDA + "latest", Reply::json(c.body, c.status));
    EXPECT_EQ(releases::fetch_latest_release("zelda64").error(), c.text)
        << c.status << " " << c.body;
  }
}

TEST_F(ReleaseFetch, BodyLimitIsTwoMebibytesWithOrWithoutALength) {
  const std::string base =
      release_json("Zelda64Recomp/Zelda64Recomp", "Zelda64Recompiled-Windows.zip");
  // Trailing spaces bring the body to exactly the limit while it remains valid JSON, so size is
  // the only thing under test.
  const std::string exact =
      base + std::string(releases::MAX_RELEASE_METADATA_BYTES - base.size(), ' ');
  // With a length the size is declared before the body; with chunks it is known only as the data
  // arrives. The limit has to hold in both cases.
  for (auto framing : {Reply::Framing::length, Reply::Framing::chunked}) {
    Reply ok = Reply::json(exact);
    ok.framing = framing;
    server.route("GET", ZELDA + "latest", ok);
    EXPECT_TRUE(releases::fetch_latest_release("zelda64")) << static_cast<int>(framing);

    FakeServer over_server;
    platform::http::Routing r;
    r.connect_to = over_server.connect_to({"api.github.com"});
    r.extra_ca_file = test_support::test_ca().ca_cert.string();
    platform::http::set_routing(r);
    // One space more puts the body a single byte over the limit.
    Reply over = Reply::json(exact + " ");
    over.framing = framing;
    over_server.route("GET", ZELDA + "latest", over);
    EXPECT_EQ(releases::fetch_latest_release("zelda64").error(),
              "Release metadata exceeds its size limit.");
    // Points the routing back at the fixture's server, because over_server is destroyed at the end
    // of this round and the next round starts with a request to the fixture's own.
    SetUp();
  }
}

TEST_F(ReleaseFetch, UnreachableAndStalledGitHub) {
  Reply stalled = Reply::json(release_json("Zelda64Recomp/Zelda64Recomp", "a.zip"));
  stalled.framing = Reply::Framing::chunked;
  // The body starts 1,500 ms after the headers, well past the 300 ms the client is given below.
  stalled.stall_after_headers = std::chrono::milliseconds(1500);
  server.route("GET", ZELDA + "latest", stalled);
  const auto text = releases::fetch_latest_release("zelda64", std::chrono::milliseconds(300));
  ASSERT_FALSE(text);
  // Either text is accepted, since the time can run out while the connection is being made or
  // while the body is being read.
  EXPECT_TRUE(text.error() == "Could not read release information." ||
              text.error() == "Could not reach GitHub. Check the connection and try again.")
      << text.error();

  platform::http::Routing dead;
  // The form is host, port, target host, target port. Nothing is expected to listen on loopback
  // port 1, so the connection is refused at once.
  dead.connect_to = {"api.github.com:443:127.0.0.1:1"};
  platform::http::set_routing(dead);
  EXPECT_EQ(releases::fetch_latest_release("zelda64").error(),
            "Could not reach GitHub. Check the connection and try again.");
}

// The installed release id is 1 and the fake replies use 10 unless told otherwise, so each such
// entry has an update available.
library::Entry managed_entry(const std::string& id) {
  library::Entry e;
  e.game_id = id;
  e.title = id;
  e.managed = library::ManagedInstallation{};
  e.managed->current.release_id = 1;
  return e;
}

TEST_F(ReleaseFetch, AllUpdatesShareOneRequestPerRepositoryAndChannel) {
  const std::string repo = "open-goal/jak-project";
  server.route("GET", "/repos/" + repo + "/releases/latest",
               Reply::json(release_json(repo, "opengoal-windows-v1.zip")));
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folders.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("dorvo-release-checks-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  runtime::Core core = test_support::make_test_core(folder);
  core.releases.path = folder / "releases-v1.json";
  // The checks stop early in offline mode, so it has to be off before any request is expected.
  core.preferences.document.edit().settings.offline = false;
  core.library.entries.edit()["jak-and-daxter-opengoal"] = managed_entry("jak-and-daxter-opengoal");
  core.library.entries.edit()["jak-ii-opengoal"] = managed_entry("jak-ii-opengoal");
  auto store = runtime::make_shared_store(std::move(core));

  auto summary = releases::check_all_updates_blocking(store);
  ASSERT_TRUE(summary) << summary.error();
  EXPECT_EQ(summary->checked, 2u);
  EXPECT_EQ(summary->available, 2u);
  EXPECT_TRUE(summary->errors.empty());
  // Both games were checked with one request, because they share a repository and a channel.
  EXPECT_EQ(server.requests().size(), 1u);
  auto guard = store->lock();
  ASSERT_TRUE(guard);
  // The shared reply is stored once per game, each time under that game's own id, so the second
  // game does not inherit the first one's.
  EXPECT_EQ((*guard)->releases.releases.at("jak-ii-opengoal").game_id, "jak-ii-opengoal");
  EXPECT_TRUE(std::filesystem::exists(folder / "releases-v1.json"));
  std::filesystem::remove_all(folder);
}

TEST_F(ReleaseFetch, FollowedCheckReportsEachFailureAndGoesOn) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("dorvo-followed-checks-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  runtime::Core core = test_support::make_test_core(folder);
  core.releases.path = folder / "releases-v1.json";
  core.preferences.document.edit().settings.offline = false;
  auto store = runtime::make_shared_store(std::move(core));
  server.route(
      "GET", ZELDA + "latest",
      Reply::json(release_json("Zelda64Recomp/Zelda64Recomp", "Zelda64Recompiled-Windows.zip")));
  // The unknown id comes first on purpose: zelda64 is reached only if the check goes on after a
  // failure.
  auto summary = releases::check_followed_releases_blocking(store, {"not-in-catalogue", "zelda64"});
  ASSERT_TRUE(summary) << summary.error();
  // Only the successful check counts; the failure appears in errors with its id in front.
  EXPECT_EQ(summary->checked, 1u);
  EXPECT_EQ(summary->errors,
            std::vector<std::string>{"not-in-catalogue: Unknown PC catalogue project."});

  (*store->lock())->preferences.document.edit().settings.offline = true;
  summary = releases::check_followed_releases_blocking(store, {"zelda64"});
  // Being offline is reported inside a successful summary, with nothing checked and one entry in
  // errors, and not as a failed call.
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->checked, 0u);
  EXPECT_EQ(summary->errors, std::vector<std::string>{"Stopped: offline mode was enabled."});
  std::filesystem::remove_all(folder);
}

}  // namespace
