/*
 * Checks which base folder platform::resolve_data_folder picks. The table is decided by faked
 * variables alone; the last test supplies none, so its answer comes from the account that runs it.
 */
#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include "support/fake_clock.hpp"

namespace {

using test_support::FakeEnvironment;

struct FolderCase {
  std::map<std::string, std::string> env;
  std::string folder;  // empty: no folder
};

TEST(ResolveDataFolder, PrefersAppDataThenXdgThenHome) {
  // An empty or relative value counts as unset and the search moves on: APPDATA "not/absolute"
  // with HOME "/h" ends under /h/.local/share, the suffix added only for HOME.
  const FolderCase cases[] = {
      {{{"APPDATA", "/roam"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}},
       "/roam/com.marrowvista.launcher.testers"},
      {{{"APPDATA", ""}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}},
       "/xdg/com.marrowvista.launcher.testers"},
      {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}},
       "/home/u/.local/share/com.marrowvista.launcher.testers"},
      {{{"HOME", "/home/u"}}, "/home/u/.local/share/com.marrowvista.launcher.testers"},
      {{{"APPDATA", "not/absolute"}, {"HOME", "/h"}},
       "/h/.local/share/com.marrowvista.launcher.testers"},
  };
  for (const auto& c : cases) {
    auto folder = platform::resolve_data_folder(FakeEnvironment(c.env));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->string(), c.folder);
  }
}

TEST(ResolveDataFolder, FallsBackToTheUserDatabaseWithoutHome) {
  auto folder = platform::resolve_data_folder(FakeEnvironment());
  // Every user of a normal system has a home folder in the user database.
  ASSERT_TRUE(folder) << folder.error();
  // Only the shape can be checked here, because the home folder differs between accounts.
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_EQ(folder->filename(), "com.marrowvista.launcher.testers");
}

}  // namespace
