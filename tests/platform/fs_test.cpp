/*
 * Exercises the local file system on real entries in a scratch folder: telling kinds of entry
 * apart, replacing, reading up to a limit, creating folders and removing empty ones. The folder
 * creation tests go mainly through RecordingFileSystem, which does the work on disk and also lists
 * each create and flush in events, so their order can be checked. Its failing_flush names the
 * folder whose flush is to fail. Each test has a scratch folder of its own, but cases within a
 * test may build on what earlier ones left there.
 */
#include "platform/fs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/launch_fixtures.hpp"
#include "support/recording_file_system.hpp"

namespace {

namespace fs = std::filesystem;

TEST(EntryInfo, TellsFilesFoldersAndLinksApartWithoutFollowing) {
  test_support::ScratchFolder dir;
  test_support::write_file(dir / "file", "12345");
  fs::create_directory(dir / "folder");
  fs::create_symlink(dir / "file", dir / "link");
  fs::create_symlink(dir / "folder", dir / "folder-link");
  // A named pipe stands for whatever is neither file, folder nor link. It is only inspected here,
  // since opening one to read would wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    platform::EntryKind kind;
  };
  // "file/below" asks for an entry beneath a plain file, which the system reports differently from
  // an absent name. Both must come out as missing.
  const Case cases[] = {
      {"file", platform::EntryKind::file},          {"folder", platform::EntryKind::folder},
      {"link", platform::EntryKind::link},          {"folder-link", platform::EntryKind::link},
      {"pipe", platform::EntryKind::other},         {"missing", platform::EntryKind::missing},
      {"file/below", platform::EntryKind::missing},
  };
  auto& local = platform::local_file_system();
  for (const auto& c : cases) {
    auto info = local.entry_info(dir / c.name);
    // A missing entry is an answer and not an error, so the result must hold a value for every
    // case.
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
  // The limit of 3 is exactly the length of "new", so the read succeeds only if no byte of another
  // length of content is there.
  EXPECT_EQ(*local.read_file(dir / "target", 3), "new");
  // The first call moved the source away, so a second one has nothing to move and must report
  // failure.
  EXPECT_FALSE(local.replace(dir / "new", dir / "target"));
}

TEST(ReadFile, ReadsUpToTheLimitOnly) {
  test_support::ScratchFolder dir;
  test_support::write_file(dir / "f", std::string(100000, 'x'));
  auto& local = platform::local_file_system();
  EXPECT_EQ(local.read_file(dir / "f", 100000)->size(), 100000u);
  // One byte over the limit refuses the whole read; the caller never gets a shortened file. A
  // missing file gives a different error, so the two can be told apart.
  EXPECT_EQ(local.read_file(dir / "f", 99999).error(), platform::ReadFailure::refused);
  EXPECT_EQ(local.read_file(dir / "none", 10).error(), platform::ReadFailure::unavailable);
}

// Each level made is flushed into its parent before the next level goes
// into it, so no folder a later file relies on can vanish in a power loss;
// what exists already is neither made nor flushed again.
TEST(CreateFolders, FlushesEachCreatedLevelIntoItsParentBeforeTheNext) {
  test_support::ScratchFolder dir;
  const fs::path top = dir.path();
  test_support::write_file(dir / "file", "kept");
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "linked");
  const auto at = [&](const char* rel) { return (top / rel).string(); };
  struct Case {
    const char* name;
    fs::path path;
    // The expected return value, and also whether the path is a folder afterwards. It is true for
    // a folder that was there before, so only the events tell whether anything was made.
    bool created;
    std::vector<std::string> events;
  };
  // The order matters: "below a folder that exists" and "one that exists" rely on a/b/c from the
  // first case. A trailing separator must not count as a further level, so "e/" gives one create
  // and one flush.
  const Case cases[] = {
      {"three levels",
       top / "a" / "b" / "c",
       true,
       {"create " + at("a"), "flush " + top.string(), "create " + at("a/b"), "flush " + at("a"),
        "create " + at("a/b/c"), "flush " + at("a/b")}},
      {"below a folder that exists",
       top / "a" / "d",
       true,
       {"create " + at("a/d"), "flush " + at("a")}},
      {"a trailing separator",
       top / "e" / "",
       true,
       {"create " + at("e"), "flush " + top.string()}},
      {"one that exists", top / "a" / "b", true, {}},
      {"a link to a folder", top / "linked", true, {}},
      {"below a link to a folder",
       top / "linked" / "f",
       true,
       {"create " + at("linked/f"), "flush " + at("linked")}},
      {"a file in the way", top / "file" / "g", false, {}},
      {"a file at the name", top / "file", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each case keeps the events apart, while the scratch folder is shared on
    // purpose.
    test_support::RecordingFileSystem recording;
    EXPECT_EQ(recording.create_folders(c.path), c.created);
    EXPECT_EQ(recording.events, c.events);
    // is_directory follows links, so the case of a link to a folder passes here too.
    EXPECT_EQ(fs::is_directory(c.path), c.created);
  }
  EXPECT_EQ(test_support::read_file(dir / "file"), "kept");
  EXPECT_TRUE(platform::local_file_system().create_folders(top / "h" / "i"));
  EXPECT_TRUE(fs::is_directory(top / "h" / "i"));
}

// A new folder whose name could not be flushed into its parent fails the
// creation, as a failed flush of a file's bytes fails its write, and the
// levels made are taken away: the next creation makes and flushes them anew,
// where it would otherwise find them and flush nothing.
TEST(CreateFolders, AFlushThatFailsFailsTheCreationAndTakesTheNewLevelsAway) {
  test_support::ScratchFolder dir;
  const fs::path top = dir.path();
  test_support::RecordingFileSystem files;
  // This flush comes last: it would record c in a/b, after a and a/b have been made and flushed
  // without trouble.
  files.failing_flush = top / "a" / "b";
  EXPECT_FALSE(files.create_folders(top / "a" / "b" / "c"));
  EXPECT_EQ(files.events,
            (std::vector<std::string>{"create " + (top / "a").string(), "flush " + top.string(),
                                      "create " + (top / "a" / "b").string(),
                                      "flush " + (top / "a").string(),
                                      "create " + (top / "a" / "b" / "c").string(),
                                      "failed flush " + (top / "a" / "b").string()}));
  // The top level must go as well, although its own flush succeeded; if it stayed, the next
  // creation would find it and not flush it again.
  EXPECT_FALSE(fs::exists(top / "a"));

  files.failing_flush.clear();
  files.events.clear();
  EXPECT_TRUE(files.create_folders(top / "a" / "b" / "c"));
  // Six events are three creates and three flushes, so every level was made anew. A level left
  // behind would have given fewer.
  EXPECT_EQ(files.events.size(), 6u);
  EXPECT_TRUE(fs::is_directory(top / "a" / "b" / "c"));
}

TEST(RemoveEmptyFolder, TakesOnlyAnEmptyFolderItself) {
  test_support::ScratchFolder dir;
  fs::create_directory(dir / "empty");
  fs::create_directories(dir / "full" / "inside");
  fs::create_directory(dir / "target");
  fs::create_directory_symlink(dir / "target", dir / "link");
  auto& local = platform::local_file_system();
  EXPECT_TRUE(local.remove_empty_folder(dir / "empty"));
  EXPECT_FALSE(fs::exists(dir / "empty"));
  EXPECT_FALSE(local.remove_empty_folder(dir / "full"));
  EXPECT_TRUE(fs::is_directory(dir / "full" / "inside"));
  // The link points to an empty folder, so following it would have succeeded. Refusing leaves both
  // the link and its target in place.
  EXPECT_FALSE(local.remove_empty_folder(dir / "link"));
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_TRUE(fs::is_directory(dir / "target"));
  // A folder that is not there counts as a failure, so true means that this call removed
  // something.
  EXPECT_FALSE(local.remove_empty_folder(dir / "missing"));
}

}  // namespace
