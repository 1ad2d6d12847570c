#include "platform/fs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;

TEST(EntryInfo, TellsFilesFoldersAndLinksApartWithoutFollowing) {
  test_support::ScratchFolder dir;
  test_support::write_file(dir / "file", "12345");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "folder", dir / "folder-link");
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    platform::EntryKind kind;
  };
  const Case cases[] = {
      {"file", platform::EntryKind::file},          {"folder", platform::EntryKind::folder},
      {"link", platform::EntryKind::link},          {"folder-link", platform::EntryKind::link},
      {"pipe", platform::EntryKind::other},         {"missing", platform::EntryKind::missing},
      {"file/below", platform::EntryKind::missing},
  };
  auto& local = platform::local_file_system();
  for (const auto& c : cases) {
    auto info = local.entry_info(dir / c.name);
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(info->kind, c.kind) << c.name;
  }
  EXPECT_EQ(local.entry_info(dir / "file")->size, 5u);
}

TEST(Replace, MovesOverTheTargetInOneStep) {
  test_support::ScratchFolder dir;
  test_support::write_file(dir / "new", "new");
  test_support::write_file(dir / "target", "old");
  auto& local = platform::local_file_system();
  ASSERT_TRUE(local.replace(dir / "new", dir / "target"));
  EXPECT_FALSE(fs::exists(dir / "new"));
  EXPECT_EQ(*local.read_file(dir / "target", 3), "new");
  EXPECT_FALSE(local.replace(dir / "new", dir / "target"));
}

TEST(ReadFile, ReadsUpToTheLimitOnly) {
  test_support::ScratchFolder dir;
  test_support::write_file(dir / "f", std::string(100000, 'x'));
  auto& local = platform::local_file_system();
  EXPECT_EQ(local.read_file(dir / "f", 100000)->size(), 100000u);
  EXPECT_EQ(local.read_file(dir / "f", 99999).error(), platform::ReadFailure::refused);
  EXPECT_EQ(local.read_file(dir / "none", 10).error(), platform::ReadFailure::unavailable);
}

}  // namespace
