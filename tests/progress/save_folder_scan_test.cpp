// The save-folder scan over real temporary folders: depth, skipped folders,
// the name patterns, the entry budget and match limit, and links.
#include "progress/save_folder_scan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using progress::MatchedFiles;
using test_support::ScratchFolder;
using test_support::write_file;

// Runs the scan as one game would see it: the roots are taken in the order given and their matches
// go into one shared result. Each call starts at depth 0, the depth of a root itself.
MatchedFiles scan(const std::vector<fs::path>& roots, const std::vector<std::string>& patterns,
                  const platform::FileSystem& files = platform::local_file_system()) {
  MatchedFiles found;
  for (const auto& root : roots) {
    // The counter starts again for each root while found carries over, so the entry budget applies
    // per root and the match limit across all of them.
    std::uint64_t visited = 0;
    progress::scan_save_folder(files, root, patterns, found, 0, visited);
  }
  return found;
}

// Counts the entries the scan is shown.
class CountingFileSystem final : public platform::FileSystem {
 public:
  Result<platform::EntryInfo> entry_info(const fs::path& p) const override {
    return real().entry_info(p);
  }
  bool create_folders(const fs::path& p) override { return real().create_folders(p); }
  std::expected<void, platform::WriteFailure> write_file_synced(const fs::path& p,
                                                                std::string_view b) override {
    return real().write_file_synced(p, b);
  }
  bool replace(const fs::path& a, const fs::path& b) override { return real().replace(a, b); }
  std::expected<std::string, platform::ReadFailure> read_file(const fs::path& p,
                                                              std::uint64_t l) const override {
    return real().read_file(p, l);
  }
  // The base class's listing runs here instead of a call to real(), with the visitor wrapped so
  // that each entry passes through the counter first.
  bool list_folder(const fs::path& folder,
                   const std::function<bool(const platform::FolderEntry&)>& visit) const override {
    // The qualified name picks the base implementation; an unqualified call would come back to
    // this override and recurse without end.
    return FileSystem::list_folder(folder, [&](const platform::FolderEntry& entry) {
      // Counted before the visitor answers, so the entry on which it returns false and ends the
      // listing is included.
      ++shown;
      return visit(entry);
    });
  }
  // Mutable because list_folder is const and still has to count.
  mutable std::uint64_t shown = 0;

 private:
  static platform::FileSystem& real() { return platform::local_file_system(); }
};

TEST(SaveFolderPatterns, Examples) {
  // Only the first star is a wildcard, and it may stand for nothing. "a*b*" therefore means begins
  // with "a" and ends with a literal "b*": "ab*" fits, while "a*b" does not because it lacks the
  // final star.
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"SAVE1.DAT", "save*.dat", true},   {"save.dat", "save*.dat", true},
      {"save1.dat.bak", "save*.dat", false}, {".sav", "*.sav", true},
      {"savegame.", "savegame.*", true},  {"SaveGame.1", "savegame.*", true},
      {"file1.json", "file1.json", true}, {"file1.json", "FILE1.JSON", true},
      {"file1.jsonx", "file1.json", false}, {"a*b", "a*b*", false},
      {"ab*", "a*b*", true},              {"DARKPILO.CFG", "darkpilo.cfg", true},
      // Only ASCII letters fold: "É" stays itself.
      {"\xc3\x89.sav", "\xc3\xa9.sav", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progress::matches_save_pattern(c.name, c.pattern), c.matches)
        << c.name << " ~ " << c.pattern;
}

TEST(SaveFolderScan, DepthSkippedFoldersAndLinks) {
  ScratchFolder root;
  const auto& r = root.path();
  // One matching file sits at each depth from 0 to 3, and others sit in folders that differ only
  // in case, such as mods and Mods. The pairs need a case-sensitive file system to be separate
  // folders.
  for (const char* file : {"save.dat", "a/save.dat", "a/b/save.dat", "a/b/c/save.dat",
                           "mods/save.dat", ".git/save.dat", "backups/save.dat",
                           "~romhacks/save.dat", "Mods/save.dat", "Backups/save.dat",
                           "a/other.txt", "target/save.dat"})
    write_file(r / "tree" / file, "x");
  fs::create_directory_symlink(r / "target", r / "tree" / "linked-folder");
  fs::create_symlink(r / "target" / "save.dat", r / "tree" / "a" / "savelink.dat");
  fs::create_directory_symlink(r / "tree", r / "linked-root");

  // a/b is at depth 2 and still scanned, while a/b/c at depth 3 is not. Mods and Backups are found
  // although mods and backups are skipped: folder names compare with case, unlike the file
  // patterns.
  EXPECT_EQ(scan({r / "tree"}, {"save*.dat"}),
            (MatchedFiles{r / "tree/Backups/save.dat", r / "tree/Mods/save.dat",
                          r / "tree/a/b/save.dat", r / "tree/a/save.dat", r / "tree/save.dat",
                          r / "tree/target/save.dat"}));
  // A root that is itself a link yields nothing, even though the folder behind it has matches. A
  // missing root, a root that is a file and an empty pattern list likewise give an empty result.
  EXPECT_TRUE(scan({r / "linked-root"}, {"save*.dat"}).empty());
  EXPECT_TRUE(scan({r / "missing"}, {"save*.dat"}).empty());
  EXPECT_TRUE(scan({r / "tree" / "save.dat"}, {"save*.dat"}).empty());
  EXPECT_TRUE(scan({r / "tree"}, {}).empty());
}

TEST(SaveFolderScan, EntryBudgetPerRootAndMatchLimitPerGame) {
  ScratchFolder root;
  const auto& r = root.path();
  for (int n = 0; n < 2000; ++n) write_file(r / "big" / ("f" + std::to_string(n) + ".txt"), "");
  write_file(r / "small" / "save.dat", "x");
  // Each folder alone stays under the limit with 35 matches, but together they have 70. The last
  // check thus gets 35 from the first root and 29 from the second, where a limit per root would
  // give 70.
  for (int n = 0; n < 35; ++n) {
    write_file(r / "one" / ("save" + std::to_string(n) + ".dat"), "x");
    write_file(r / "two" / ("save" + std::to_string(n) + ".dat"), "x");
  }

  CountingFileSystem counting;
  MatchedFiles found;
  std::uint64_t visited = 0;
  progress::scan_save_folder(counting, r / "big", {"save*.dat"}, found, 0, visited);
  EXPECT_EQ(counting.shown, 1025u);  // the 1,025th entry ends the listing unexamined
  // The counter includes the entry that was refused: 1,024 are examined, and the next one raises
  // it to 1,025 and stops the listing.
  EXPECT_EQ(visited, 1025u);
  // A spent budget gives a later subfolder of the same root nothing.
  progress::scan_save_folder(counting, r / "small", {"save*.dat"}, found, 1, visited);
  // The big folder holds only .txt files, but small/save.dat would match. An empty result shows
  // that the counter passed on from the first call blocked the second one.
  EXPECT_TRUE(found.empty());

  // Each root has its own budget.
  EXPECT_EQ(scan({r / "big", r / "small"}, {"save*.dat"}), MatchedFiles{r / "small/save.dat"});
  // The two roots share the limit of 64 matches.
  EXPECT_EQ(scan({r / "one", r / "two"}, {"save*.dat"}).size(), 64u);
}

}  // namespace
