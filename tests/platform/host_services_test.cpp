// The services around the hosts: the opener's checks and its argument
// vector, scripted dialogs, and the single-instance guard.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/linux/headless_dialogs.hpp"
#include "platform/linux/xdg_opener.hpp"
#include "platform/single_instance.hpp"
#include "platform/unique_fd.hpp"
#include "support/hang_guard.hpp"
#include "support/launch_fixtures.hpp"
#include "support/recording_file_system.hpp"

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

// Counts the focus requests the running launcher answered, for a test to
// wait on.
class FocusCount {
 public:
  std::function<void()> callback() {
    return [this] {
      std::lock_guard lock(mutex_);
      ++count_;
      changed_.notify_all();
    };
  }
  // True once `n` requests came; the bound only ends a test that fails.
  bool reaches(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, test_support::hang_deadline(), [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// A connected caller that sends `bytes` and keeps its connection open.
platform::UniqueFd connect_to_instance(const std::filesystem::path& data, std::string_view bytes) {
  platform::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name = (data / ".instance.sock").string();
  std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
  EXPECT_EQ(::connect(socket.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  if (!bytes.empty()) {
    EXPECT_EQ(::write(socket.get(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  return socket;
}

TEST(SingleInstance, ASecondClaimOnTheSameFolderFindsTheFirstAndCanHandOver) {
  test_support::ScratchFolder scratch;
  auto first = platform::claim_single_instance(scratch / "data");
  ASSERT_TRUE(first && first->guard);
  FocusCount focused;
  first->guard->listen(focused.callback());

  auto other = platform::claim_single_instance(scratch / "other");
  ASSERT_TRUE(other && other->guard);

  auto second = platform::claim_single_instance(scratch / "data");
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->guard);
  EXPECT_TRUE(platform::hand_over_to_running_instance(scratch / "data"));
  EXPECT_TRUE(focused.reaches(1));
}

// Callers that connect and send nothing, or something else, hold up no
// later launch: each waits beside the others, never in front of them.
TEST(SingleInstance, SilentCallersDoNotStopLaterFocusRequests) {
  test_support::ScratchFolder scratch;
  const auto data = scratch / "data";
  auto first = platform::claim_single_instance(data);
  ASSERT_TRUE(first && first->guard);
  FocusCount focused;
  first->guard->listen(focused.callback());

  std::vector<platform::UniqueFd> silent;
  for (int i = 0; i < 40; ++i) silent.push_back(connect_to_instance(data, ""));
  auto partial = connect_to_instance(data, "foc");
  auto wrong = connect_to_instance(data, "unfocus");
  EXPECT_TRUE(platform::hand_over_to_running_instance(data));
  EXPECT_TRUE(focused.reaches(1));
  auto again = connect_to_instance(data, "focus");
  EXPECT_TRUE(focused.reaches(2));
  EXPECT_EQ(focused.count(), 2);
}

// The claim makes the data folder before anything else does; a folder
// whose name cannot be flushed into its parent is no folder to start on.
TEST(SingleInstance, MakesTheDataFolderFlushedIntoItsParentOrRefuses) {
  test_support::ScratchFolder scratch;
  const auto data = scratch / "roaming" / "data";
  test_support::RecordingFileSystem files;
  files.failing_flush = scratch / "roaming";
  auto refused = platform::claim_single_instance(data, files);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not create local app storage.");
  EXPECT_FALSE(std::filesystem::exists(scratch / "roaming"));

  files.failing_flush.clear();
  files.events.clear();
  auto claimed = platform::claim_single_instance(data, files);
  ASSERT_TRUE(claimed && claimed->guard);
  EXPECT_EQ(files.events,
            (std::vector<std::string>{"create " + (scratch / "roaming").string(),
                                      "flush " + scratch.path().string(), "create " + data.string(),
                                      "flush " + (scratch / "roaming").string()}));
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
