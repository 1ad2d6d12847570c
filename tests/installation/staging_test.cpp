/*
 * Stages downloaded packages into a scratch folder and checks the chosen executable, the list of
 * owned files and the progress reported on the way. The fixture's stage() passes a callback that
 * records the percentages and can refuse one to imitate a cancel. Where a game needs an engine,
 * the downloads go in as package first, engine second, though the engine is extracted first. The
 * staging folder has to be new for each call, so tests that stage again remove it in between.
 */
#include "installation/staging.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/installer_registry.hpp"
#include "support/launch_fixtures.hpp"
#include "support/zip_writer.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using downloads::JobStatus;
using test_support::zip_file;
using test_support::zip_folder;

// Reads in binary so the bytes compare exactly; a file that can't be opened reads as an empty
// string.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class Staging : public ::testing::Test {
 protected:
  // A job of a game; an engine-plus-module game takes its recipe's dependency.
  downloads::Job job_for(const std::string& game_id) {
    downloads::Job job;
    job.id = game_id + "-1";
    job.game_id = game_id;
    const auto* support = catalogue::find_installer_support(game_id);
    // A game without support or without a recipe keeps a job with no dependency, which leaves the
    // refusal to stage_package itself.
    if (support && support->recipe) job.asset.dependency = support->recipe->dependency;
    return job;
  }

  Result<installation::StagedPackage> stage(const downloads::Job& job,
                                            std::vector<fs::path> downloads) {
    const installation::JobProgressContext context{
        [this](std::string_view, std::uint64_t, std::uint64_t, JobStatus status,
               std::uint64_t progress) -> Status {
          EXPECT_EQ(status, JobStatus::extracting);
          // `stop_at` is the number of reports accepted before the stop. With 1, the first is
          // recorded and the second fails without being recorded.
          if (stop_at && progress_.size() == *stop_at) return fail("Cancelled.");
          progress_.push_back(progress);
          return {};
        },
        "job", 10};
    return installation::stage_package(job, downloads, stage_, context, ledger_);
  }

  fs::path zip(const std::string& name, const std::vector<test_support::ZipEntrySpec>& entries) {
    const fs::path path = scratch_ / name;
    test_support::write_zip(path, entries);
    return path;
  }

  test_support::ScratchFolder scratch_;
  // Just a path: the fixture doesn't create the folder, as staging insists on a new one. The order
  // of these members matters, since this one is built from `scratch_` and the ledger from this
  // one.
  fs::path stage_ = scratch_ / "game" / "stage-1";
  installation::StagingLedger ledger_{stage_};
  std::vector<std::uint64_t> progress_;
  std::optional<std::size_t> stop_at;
};

TEST_F(Staging, AZipPackageIsExtractedWhole) {
  const auto staged = stage(job_for("shipwright"),
                            {zip("package.zip", {zip_file("soh.exe", "MZ"), zip_file("a", "1")})});
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(staged->executable, stage_ / "soh.exe");
  EXPECT_EQ(staged->files.size(), 2u);
  // One report before each of the two entries and one at the end: 0/2, 1/2 and 2/2 of 100.
  EXPECT_EQ(progress_, (std::vector<std::uint64_t>{0, 50, 100}));
}

// The download's own name, download.part, plays no part in the result; the file is recorded with
// its new name, its digest and its 11 bytes.
TEST_F(Staging, APortableExecutableIsCopiedUnderTheRecipesName) {
  const fs::path download = scratch_ / "download.part";
  std::ofstream(download, std::ios::binary) << "MZ portable";
  const auto staged = stage(job_for("doukutsu-rs"), {download});
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(staged->executable, stage_ / "doukutsu-rs.exe");
  EXPECT_EQ(
      staged->files,
      (std::vector<library::OwnedFile>{{"doukutsu-rs.exe", text::sha256_hex("MZ portable"), 11}}));
  EXPECT_EQ(read(stage_ / "doukutsu-rs.exe"), "MZ portable");
  EXPECT_EQ(progress_, (std::vector<std::uint64_t>{0, 100}));

  fs::remove_all(stage_);
  EXPECT_EQ(stage(job_for("doukutsu-rs"), {scratch_ / "gone.part"}).error(),
            "Portable executable unavailable.");
  // The failed attempt above has already used the staging folder and nothing clears it, so even a
  // good download is refused now.
  EXPECT_EQ(stage(job_for("doukutsu-rs"), {download}).error(), "The staging folder must be new.");
}

// The recipe asks for v5U/Game.dll and the package holds V5U/GAME.DLL, so the module is found
// regardless of case. It is copied beside the engine as Game.dll, while the whole package stays in
// a folder of its own with its names unchanged.
TEST_F(Staging, AnEngineTakesThePackageAsItsModule) {
  const auto job = job_for("sonic-mania-decompilation");
  ASSERT_TRUE(job.asset.dependency);
  ASSERT_EQ(job.asset.dependency->module, "v5U/Game.dll");
  const auto package = zip("package.zip", {zip_folder("V5U/"), zip_file("V5U/GAME.DLL", "module"),
                                           zip_file("Data/readme.txt", "hi")});
  const auto engine = zip("engine.zip", {zip_file("RSDKv5U.exe", "MZ"), zip_file("lib.dll", "l")});
  const auto staged = stage(job, {package, engine});
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(staged->executable, stage_ / "RSDKv5U.exe");
  std::vector<std::string> paths;
  for (const auto& file : staged->files) paths.push_back(file.path.str());
  // Engine files come first, then the module copy, then the package's files. The folder entry V5U/
  // is not listed, though it counts as an entry in the progress below.
  EXPECT_EQ(paths, (std::vector<std::string>{"RSDKv5U.exe", "lib.dll", "Game.dll",
                                             "lanternoak-game-module/V5U/GAME.DLL",
                                             "lanternoak-game-module/Data/readme.txt"}));
  EXPECT_EQ(staged->files[2], (library::OwnedFile{"Game.dll", text::sha256_hex("module"), 6}));
  EXPECT_EQ(read(stage_ / "Game.dll"), "module");
  // Engine 0, 25 before its two entries and 50 at its end; the package's
  // three entries from 50 up to 100; then the module copy.
  EXPECT_EQ(progress_, (std::vector<std::uint64_t>{0, 25, 50, 50, 66, 83, 100, 100}));
}

// Each clash has to be refused whatever the case of the names, even where the file system would
// let game.DLL and Game.dll exist side by side.
TEST_F(Staging, RefusesEngineArchivesThatClashWithTheModule) {
  const auto job = job_for("sonic-mania-decompilation");
  const auto package = zip("package.zip", {zip_file("v5U/Game.dll", "module")});
  struct Case {
    const char* what;
    std::vector<test_support::ZipEntrySpec> engine;
    fs::path package;
    const char* error;
  };
  const Case cases[] = {
      {"an engine with its own Game.dll",
       {zip_file("RSDKv5U.exe", "MZ"), zip_file("game.DLL", "x")},
       package,
       "Game module target already exists."},
      {"an engine with a module folder",
       {zip_file("RSDKv5U.exe", "MZ"), zip_folder("lanternoak-game-module/")},
       package,
       "The staging directory must be new."},
      {"an engine with a module folder in capitals",
       {zip_file("RSDKv5U.exe", "MZ"), zip_file("Lanternoak-Game-Module/x", "x")},
       package,
       "The staging directory must be new."},
      {"a package without the module",
       {zip_file("RSDKv5U.exe", "MZ")},
       zip("other.zip", {zip_file("v5U/Other.dll", "x")}),
       "The reviewed game module is missing."},
  };
  for (const auto& c : cases) {
    // A refused attempt can leave files behind, and the next case would then fail for the used
    // folder instead of its own reason.
    fs::remove_all(stage_);
    const auto staged = stage(job, {c.package, zip("engine.zip", c.engine)});
    ASSERT_FALSE(staged) << c.what;
    EXPECT_EQ(staged.error(), c.error) << c.what;
  }
}

TEST_F(Staging, AStopDuringTheEngineLeavesThePackageUntouched) {
  const auto job = job_for("sonic-mania-decompilation");
  // The engine's two entries report 0, then 25. The second report is refused, so the stop falls
  // inside the engine, before the package's folder is made.
  stop_at = 1;
  const auto staged =
      stage(job, {zip("package.zip", {zip_file("v5U/Game.dll", "m")}),
                  zip("engine.zip", {zip_file("RSDKv5U.exe", "MZ"), zip_file("b", "b")})});
  EXPECT_EQ(staged.error(), "Cancelled.");
  EXPECT_FALSE(fs::exists(stage_ / "lanternoak-game-module"));
}

// The empty download list shows that the missing recipe is reported before the downloads matter.
TEST_F(Staging, NeedsARecipe) {
  EXPECT_EQ(stage(job_for("openmw"), {}).error(), "No installation adapter.");
  EXPECT_EQ(stage(job_for("no-such-game"), {}).error(), "No installation adapter.");
}

}  // namespace
