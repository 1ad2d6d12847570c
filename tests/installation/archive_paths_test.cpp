/*
 * Checks the two steps that turn an archive entry's name into a place on disk: a check of the text
 * by Windows path rules, and a join below the install root that refuses linked folders on the way.
 * The first runs over a table of names, each with its normalised form or a refusal; the second
 * uses real folders and symlinks in a scratch folder. The join applies the name check as well, so
 * its failures can carry either text.
 */
#include "installation/archive_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using installation::check_archive_path;
using installation::resolve_install_path;

constexpr const char* UNSAFE = "Archive contains an unsafe Windows path.";
constexpr const char* LINKED = "A linked directory cannot be used for installation.";

struct PathCase {
  std::string path;
  const char* checked;  // nullptr: refused
};

TEST(CheckArchivePath, FollowsTheWindowsPathRules) {
  // This string and the next must outlive the table, which holds only their c_str() pointers as
  // expected values.
  const std::string a480(480, 'a');
  // Each of these characters takes two bytes in UTF-8, so 240 of them make 480 bytes. One more
  // byte is refused here as in the plain name, so the limit counts bytes, not characters.
  const std::string two_byte_240 = [] {
    std::string s;
    for (int i = 0; i < 240; ++i) s += "\u00e9";
    return s;
  }();
  // Near misses stand beside the refusals: COM10 and console are ordinary names, while con, nul
  // and COM or LPT with one digit, superscripts included, are refused in either case and with any
  // extension shown. The prefix .lanternoak- is refused at any depth, but passes with a capital L.
  const PathCase cases[] = {
      {"game/bin/game.exe", "game/bin/game.exe"},
      {"game\\bin\\game.exe", "game/bin/game.exe"},
      {"data/", "data"},
      {"data//", "data"},
      {".config/settings.ini", ".config/settings.ini"},
      {"COM10.txt", "COM10.txt"},
      {"console.log", "console.log"},
      {"LPT0x.dll", "LPT0x.dll"},
      {".Lanternoak-notes.txt", ".Lanternoak-notes.txt"},
      {"saves/.lanternoak", "saves/.lanternoak"},
      {a480, a480.c_str()},
      {two_byte_240, two_byte_240.c_str()},
      {"", nullptr},
      {"/", nullptr},
      {"/etc/passwd", nullptr},
      {"\\windows\\system32", nullptr},
      {"..", nullptr},
      {"a/../b", nullptr},
      {"./a", nullptr},
      {"a//b", nullptr},
      {"C:", nullptr},
      {"C:/game.exe", nullptr},
      {"file.txt:stream", nullptr},
      {"a\x01.txt", nullptr},
      {"a\x7f.txt", nullptr},
      {"a\u0085.txt", nullptr},
      {"name.", nullptr},
      {"name /x", nullptr},
      {"a<b", nullptr},
      {"a>b", nullptr},
      {"a\"b", nullptr},
      {"a*b", nullptr},
      {"a?b", nullptr},
      {"a|b", nullptr},
      {"aux.dll", nullptr},
      {"bin/AUX", nullptr},
      {"con.txt", nullptr},
      {"Com1.dll", nullptr},
      {"lpt9", nullptr},
      {"LPT\u00b9.txt", nullptr},
      {"COM\u00b3", nullptr},
      {"conin$.log", nullptr},
      {"CONOUT$", nullptr},
      {"nul.tar.gz", nullptr},
      {".lanternoak-x", nullptr},
      {".lanternoak-", nullptr},
      {"saves/.lanternoak-setup.log", nullptr},
      {a480 + "b", nullptr},
      {two_byte_240 + "b", nullptr},
  };
  for (const auto& c : cases) {
    const auto checked = check_archive_path(c.path);
    if (c.checked) {
      ASSERT_TRUE(checked) << c.path << ": " << checked.error();
      EXPECT_EQ(*checked, c.checked) << c.path;
    } else {
      ASSERT_FALSE(checked) << c.path << " gave " << *checked;
      EXPECT_EQ(checked.error(), UNSAFE) << c.path;
    }
  }
}

TEST(ResolveInstallPath, JoinsUnderTheRootAndRefusesLinkedFolders) {
  test_support::ScratchFolder scratch;
  const fs::path root = scratch / "stage";
  fs::create_directories(root / "bin");
  fs::create_directories(scratch / "elsewhere");
  // Three links are set up: directly below the root, one folder deeper, and one that stands for
  // the root itself.
  fs::create_symlink(scratch / "elsewhere", root / "linked");
  fs::create_symlink(root, scratch / "root-link");
  fs::create_symlink(scratch / "elsewhere", root / "bin" / "deep");

  EXPECT_EQ(*resolve_install_path(root, "bin\\game.exe"), root / "bin" / "game.exe");
  // Folders that do not exist yet are no obstacle; the target is not examined.
  EXPECT_EQ(*resolve_install_path(root, "new/sub/file"), root / "new" / "sub" / "file");
  // A link as the last part is accepted, since only the folders leading to it are checked.
  EXPECT_EQ(*resolve_install_path(root, "linked"), root / "linked");

  EXPECT_EQ(resolve_install_path(root, "linked/file").error(), LINKED);
  // The link is found although the folder x behind it does not exist.
  EXPECT_EQ(resolve_install_path(root, "bin/deep/x/file").error(), LINKED);
  // The root itself must not be a link, even one to the folder accepted above, and even when the
  // name adds no folder of its own.
  EXPECT_EQ(resolve_install_path(scratch / "root-link", "bin/game.exe").error(), LINKED);
  EXPECT_EQ(resolve_install_path(scratch / "root-link", "game.exe").error(), LINKED);
  EXPECT_EQ(resolve_install_path(root, "../outside").error(), UNSAFE);
}

}  // namespace
