// Packages as the common archivers make them, installed through the page's
// commands and the scheduler's pass from a fake GitHub on loopback: bsdtar
// (the tar of Windows 10 and macOS, which names everything "./..."),
// Info-ZIP, 7-Zip and Python's zipfile, with the compression methods and
// encryption each of them offers. The tools are Debian's own (see
// scripts/install-deps); each package is built at test time from one folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/launch_fixtures.hpp"
#include "support/release_road.hpp"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::write_file;

const std::string UNSUPPORTED =
    "The package uses a compression method or encryption that Dorvo cannot read.";

// Runs `command` in `folder` with the shell.
void run_in(const fs::path& folder, const std::string& command) {
  const std::string line = "cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(line.c_str()), 0)
      << "failed: " << command << " (scripts/install-deps installs the tools)";
}

// Python's zipfile, writing every file under "." with `method`.
std::string python_zip(const std::string& method) {
  return "python3 -c \"import os, zipfile; z = zipfile.ZipFile('../package.zip', 'w', "
         "zipfile." +
         method +
         "); [z.write(os.path.join(d, f)) for d, _, fs in sorted(os.walk('.')) for f in "
         "sorted(fs)]; z.close()\"";
}

class PackageTools : public ::testing::Test, public test_support::ReleaseRoad {
 protected:
  // What every package holds; compressible, so no tool falls back to
  // storing a member.
  PackageTools() {
    write_file(source() / EXECUTABLE, test_support::pe_bytes(64, 4096));
    write_file(source() / "data" / "levels.pak", std::string(20'000, 'L'));
    write_file(source() / "readme.txt", "Read me, then play.\n");
  }

  fs::path source() const { return scratch / "package"; }

  // The package the command made in the source folder's parent.
  std::string made_by(const std::string& command) {
    fs::remove(scratch / "package.zip");
    run_in(source(), command);
    return read_file(scratch / "package.zip");
  }
};

struct ToolCase {
  const char* what;
  std::string command;  // run in the package's folder; writes ../package.zip
  const char* error;    // null: the package installs
};

TEST_F(PackageTools, InstallsWhatTheArchiversWriteAndNamesTheMethodsItCannotRead) {
  const ToolCase cases[] = {
      // "./", "./data/", "./Zelda64Recompiled.exe" ...
      {"bsdtar, zip by its suffix", "bsdtar -a -cf ../package.zip .", nullptr},
      {"bsdtar, some names given with ./",
       "bsdtar --format zip -cf ../package.zip ./" + EXECUTABLE + " readme.txt ./data", nullptr},
      {"Info-ZIP", "zip -qr ../package.zip .", nullptr},
      {"7-Zip, Deflate", "7zz a -tzip ../package.zip .", nullptr},
      {"Python, Deflate", python_zip("ZIP_DEFLATED"), nullptr},
      {"7-Zip, Deflate64", "7zz a -tzip -mm=Deflate64 ../package.zip .", UNSUPPORTED.c_str()},
      {"7-Zip, BZip2", "7zz a -tzip -mm=BZip2 ../package.zip .", UNSUPPORTED.c_str()},
      {"7-Zip, LZMA", "7zz a -tzip -mm=LZMA ../package.zip .", UNSUPPORTED.c_str()},
      {"7-Zip, ZipCrypto", "7zz a -tzip -pS3cret -mem=ZipCrypto ../package.zip .",
       UNSUPPORTED.c_str()},
      {"7-Zip, AES-256", "7zz a -tzip -pS3cret -mem=AES256 ../package.zip .", UNSUPPORTED.c_str()},
      {"Info-ZIP, encrypted", "zip -qr -e -P S3cret ../package.zip .", UNSUPPORTED.c_str()},
      {"Info-ZIP, BZip2", "zip -qr -Z bzip2 ../package.zip .", UNSUPPORTED.c_str()},
      {"Python, BZip2", python_zip("ZIP_BZIP2"), UNSUPPORTED.c_str()},
      {"Python, LZMA", python_zip("ZIP_LZMA"), UNSUPPORTED.c_str()},
  };
  std::uint64_t id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    publish_package(++id, made_by(c.command));
    const downloads::Job job = install_job(id);
    if (c.error) {
      EXPECT_EQ(job.status, "failed");
      EXPECT_EQ(job.error, c.error);
      EXPECT_NE(current_version().asset_id, id);
      continue;
    }
    ASSERT_EQ(job.status, "complete") << job.error;
    const auto version = current_version();
    ASSERT_EQ(version.asset_id, id);
    std::vector<std::string> paths;
    for (const auto& file : version.files) paths.push_back(file.path.str());
    std::ranges::sort(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{EXECUTABLE, "data/levels.pak", "readme.txt"}));
    EXPECT_EQ(version.executable, version.root / EXECUTABLE);
    EXPECT_EQ(read_file(version.root / "data" / "levels.pak"), std::string(20'000, 'L'));
  }
}

// An asset whose upload has not finished has no file behind its address:
// it is not offered until GitHub calls it uploaded.
TEST_F(PackageTools, AnAssetStillUploadingIsNotOffered) {
  const std::string package = made_by("zip -qr ../package.zip .");
  publish_package(21, package, R"(,"state":"open")");
  ASSERT_EQ(call("check_release", R"({"gameId":"zelda64"})").substr(0, 1), "{");
  with([](runtime::Core& core) {
    const auto& release = core.releases.releases.at("zelda64");
    EXPECT_EQ(release.release_id, 21u);
    EXPECT_TRUE(release.assets.empty());
  });
  EXPECT_EQ(call("queue_install", R"({"gameId":"zelda64","assetId":21})"),
            "!Choose a supported Windows ZIP package with a SHA-256 digest.");
  EXPECT_TRUE(jobs().empty());

  publish_package(21, package, R"(,"state":"uploaded")");
  EXPECT_EQ(install_job(21).status, "complete");
  EXPECT_EQ(current_version().asset_id, 21u);
}

}  // namespace
