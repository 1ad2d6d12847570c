// The Linux hand-over, always on a copy of a probe program in a scratch
// folder: never on the test binary or the launcher that was built.
#include "platform/update_installer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/process.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;

fs::path program(const char* name) {
  return fs::path(DORVO_TEST_PROGRAMS_DIR) / name;
}

// A 64-byte x86-64 ELF header with nothing after it: the checks pass, the
// exec fails.
std::string bare_elf_header() {
  // Starting from zeros, only the fields that are set below differ from an empty header.
  std::string h(64, '\0');
  h[0] = 0x7f;
  h[1] = 'E';
  h[2] = 'L';
  h[3] = 'F';
  h[4] = 2;    // 64-bit
  h[5] = 1;    // little-endian
  h[6] = 1;    // version
  h[16] = 2;   // an executable
  h[18] = 62;  // x86-64
  h[20] = 1;
  return h;
}

struct ProbeRun {
  std::uint32_t pid = 0;
  // The start value differs from both codes the tests expect, 0 and 3.
  std::int32_t exit_code = -1;
  std::string report;
};

// Gives each test its own copy of update_probe. run_with starts that copy with a package path and
// a report path, and the tests judge the hand-over by the report, the exit code and what is left
// in bin.
class UpdateInstaller : public ::testing::Test {
 protected:
  UpdateInstaller() {
    fs::copy_file(program("update_probe"), launcher);
    // 0750 differs from the common 0755, so the first test can tell whether the new file took over
    // the old one's mode.
    fs::permissions(launcher, fs::perms(0750));
    original = test_support::read_file(launcher);
  }

  ProbeRun run_with(const std::string& package) {
    test_support::write_file(scratch / "package", package);
    auto child = platform::system_processes().spawn(
        {launcher,
         {(scratch / "package").string(), (scratch / "report").string()},
         scratch.path()});
    EXPECT_TRUE(child) << child.error();
    ProbeRun run;
    run.pid = (*child)->pid();
    run.exit_code = (*child)->wait().value();
    run.report = test_support::read_file(scratch / "report");
    return run;
  }

  bool leftovers() const {
    // Looks beside the launcher for any entry whose name begins with the install folder prefix.
    for (const auto& entry : fs::directory_iterator(bin))
      if (entry.path().filename().string().starts_with(platform::UPDATE_FOLDER_PREFIX)) return true;
    return false;
  }

  test_support::ScratchFolder scratch;
  // Members are built in the order they are declared, so scratch must come before bin and bin
  // before launcher. The comma expression creates the folder first, because copy_file in the
  // constructor does not make missing parents.
  fs::path bin = (fs::create_directories(scratch / "bin"), scratch / "bin");
  fs::path launcher = bin / "lanternoak-testers";
  std::string original;
};

TEST_F(UpdateInstaller, BecomesThePackageInTheSameProcess) {
  const std::string package = test_support::read_file(program("update_package"));
  const ProbeRun run = run_with(package);
  EXPECT_EQ(run.exit_code, 0);
  const std::string pid = std::to_string(run.pid);
  // The same pid in the "probe" and "package" lines proves that the package replaced the probe
  // inside one process. "before exit" stands between them, so that step ran before the package
  // did.
  EXPECT_EQ(run.report, "probe " + pid + "\nbefore exit\npackage " + pid + " " + launcher.string() +
                            " " + (scratch / "package").string() + " " +
                            (scratch / "report").string() + "\n");
  EXPECT_EQ(test_support::read_file(launcher), package);
  struct stat st {};
  ASSERT_EQ(::stat(launcher.c_str(), &st), 0);
  // The mask keeps the permission and special bits and drops the file type that st_mode also
  // holds.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_FALSE(leftovers());
}

TEST_F(UpdateInstaller, APackageThatCannotRunLeavesTheOldFile) {
  const struct {
    const char* name;
    std::string package;
    std::string failure;
  } cases[] = {
      {"not an ELF file", "MZ" + std::string(100, '\0'),
       "The package is not an x86-64 executable."},
      {"a bare ELF header", bare_elf_header(), "The package could not be started."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed so that the report of the previous case cannot be taken for this one's.
    fs::remove(scratch / "report");
    const ProbeRun run = run_with(c.package);
    EXPECT_EQ(run.exit_code, 3);
    // The file that is no ELF is refused before the "before exit" step. The bare header passes the
    // check and fails only at the exec, after that step. In both cases the probe goes on running.
    const std::string before_exit =
        std::string_view(c.name) == "a bare ELF header" ? "before exit\n" : "";
    EXPECT_EQ(run.report, "probe " + std::to_string(run.pid) + "\n" + before_exit +
                              "failed: " + c.failure + "\ngoes on\n");
    EXPECT_EQ(test_support::read_file(launcher), original);
    EXPECT_FALSE(leftovers());
  }
}

TEST(UpdateLeftovers, OnlyInstallFoldersGo) {
  test_support::ScratchFolder scratch;
  // The inner folder makes this one non-empty, so its removal has to be recursive.
  fs::create_directories(scratch / ".lanternoak-testers-update-a1b2c3" / "inner");
  fs::create_directories(scratch / "keep");
  fs::create_directories(scratch / "elsewhere");
  // The link and the file below carry the prefix too, but only a real folder may go, and the
  // link's target must stay.
  fs::create_directory_symlink(scratch / "elsewhere", scratch / ".lanternoak-testers-update-link");
  test_support::write_file(scratch / ".lanternoak-testers-update-file", "x");
  platform::remove_update_leftovers(scratch / "lanternoak-testers");
  EXPECT_FALSE(fs::exists(scratch / ".lanternoak-testers-update-a1b2c3"));
  EXPECT_TRUE(fs::exists(scratch / "keep"));
  EXPECT_TRUE(fs::is_symlink(scratch / ".lanternoak-testers-update-link"));
  EXPECT_TRUE(fs::exists(scratch / "elsewhere"));
  EXPECT_TRUE(fs::exists(scratch / ".lanternoak-testers-update-file"));
}

}  // namespace
