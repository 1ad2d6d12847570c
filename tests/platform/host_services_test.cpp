// The services around the hosts: the opener's checks and its argument
// vector, scripted dialogs, and the single-instance guard.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/linux/headless_dialogs.hpp"
#include "platform/linux/xdg_opener.hpp"
#include "platform/single_instance.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"

namespace {

// How many descriptors this process holds open.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(Opener, OnlyWebAddressesAndLocalFoldersAreOpened) {
  test_support::ScratchFolder scratch;
  std::filesystem::create_directories(scratch / "games");
  test_support::FakeSpawner spawner;
  platform::XdgOpener opener(spawner, "/usr/bin/xdg-open");
  struct Case {
    std::string url;
    bool opens;
  };
  const Case urls[] = {
      {"https://community.marrowvista.games/people", true},
      {"http://127.0.0.1:8080/x?y=1", true},
      {"mailto:someone@example.com", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"https://exa mple.com", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& c : urls) {
    SCOPED_TRACE(c.url);
    const auto before = spawner.requests.size();
    auto opened = opener.open_url(c.url);
    EXPECT_EQ(opened.has_value(), c.opens);
    if (!c.opens) {
      EXPECT_EQ(opened.error(), "Only web addresses can be opened.");
    }
    EXPECT_EQ(spawner.requests.size(), before + (c.opens ? 1 : 0));
  }
  ASSERT_EQ(spawner.requests.size(), 2u);
  EXPECT_EQ(spawner.requests[0].program, "/usr/bin/xdg-open");
  EXPECT_EQ(spawner.requests[0].arguments,
            std::vector<std::string>{"https://community.marrowvista.games/people"});

  ASSERT_TRUE(opener.open_folder(scratch / "games" / ".." / "games"));
  EXPECT_EQ(spawner.requests.back().arguments,
            std::vector<std::string>{std::filesystem::canonical(scratch / "games").string()});
  for (const auto& bad :
       {scratch / "missing", std::filesystem::path("games"), scratch / "games" / "file"}) {
    SCOPED_TRACE(bad.string());
    EXPECT_EQ(opener.open_folder(bad).error(), "Only local folders can be opened.");
  }
  EXPECT_EQ(spawner.requests.size(), 3u);
}

TEST(Dialogs, ScriptedAnswersAreTakenInTurnThenDismissed) {
  test_support::ScratchFolder scratch;
  const auto file = scratch / "answers.json";
  test_support::write_file(file, R"(["/tmp/a.png", null, 7])");
  platform::ScriptedDialogs dialogs(file);
  platform::DialogOptions options{"Choose", {}, "", std::nullopt};
  EXPECT_EQ(dialogs.show(platform::DialogKind::open_file, options),
            std::filesystem::path("/tmp/a.png"));
  EXPECT_EQ(dialogs.show(platform::DialogKind::save_file, options), std::nullopt);
  EXPECT_EQ(dialogs.show(platform::DialogKind::open_file, options), std::nullopt);  // not a text
  // Answers added while running are seen by the next dialog.
  test_support::write_file(file, R"(["/tmp/a.png", null, 7, "/srv/games"])");
  EXPECT_EQ(dialogs.show(platform::DialogKind::pick_folder, options),
            std::filesystem::path("/srv/games"));
  EXPECT_EQ(dialogs.show(platform::DialogKind::open_file, options), std::nullopt);  // used up
  platform::ScriptedDialogs missing(scratch / "none.json");
  EXPECT_EQ(missing.show(platform::DialogKind::open_file, options), std::nullopt);
}

TEST(SingleInstance, ASecondClaimOnTheSameFolderTellsTheFirst) {
  test_support::ScratchFolder scratch;
  auto first = platform::claim_single_instance(scratch / "data");
  ASSERT_TRUE(first && first->guard);
  std::atomic<int> focused{0};
  first->guard->listen([&focused] { ++focused; });

  auto other = platform::claim_single_instance(scratch / "other");
  ASSERT_TRUE(other && other->guard);

  auto second = platform::claim_single_instance(scratch / "data");
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->guard);
  for (const auto end = test_support::hang_deadline();
       focused == 0 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(focused.load(), 1);
}

TEST(SingleInstance, AClaimThatCannotListenLetsGoOfItsLockAndSocket) {
  test_support::ScratchFolder scratch;
  const auto data = scratch / "data";
  // A folder that is not empty stands at the socket's name: it is not
  // removed as a leftover, so the bind fails.
  std::filesystem::create_directories(data / ".instance.sock" / "kept");
  const auto before = open_descriptors();
  auto refused = platform::claim_single_instance(data);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not create local app storage.");
  EXPECT_EQ(open_descriptors(), before);

  // Nothing still holds the lock, so the next launch is the first.
  std::filesystem::remove_all(data / ".instance.sock");
  auto claimed = platform::claim_single_instance(data);
  ASSERT_TRUE(claimed);
  EXPECT_TRUE(claimed->guard);
}

}  // namespace
