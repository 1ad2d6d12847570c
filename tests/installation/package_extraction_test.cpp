/*
 * Writes handmade ZIP archives, extracts them and checks the returned file list, the tree on disk,
 * the progress values and the error texts. The Extraction fixture joins three parts: the archive
 * built from entry specs, a Reports object that records progress and can stop or disturb a run at
 * a chosen report, and a ledger that knows what the run made. Extraction first checks all entries
 * by their declared names and sizes, then writes them in archive order with a report before each.
 * Its destination must not exist yet, so tests that extract repeatedly delete it in between.
 */
#include "installation/package_extraction.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/launch_fixtures.hpp"
#include "support/zip_writer.hpp"
#include "text/sha256.hpp"

namespace {

namespace fs = std::filesystem;
using installation::JobProgressContext;
using installation::ProgressMapping;
using installation::StagingLedger;
using test_support::zip_file;
using test_support::zip_folder;
using test_support::ZipEntrySpec;

constexpr std::uint64_t GIB = 1'073'741'824;

// The reports an extraction made, and a stop text to give from a report on.
struct Reports {
  // Holds accepted reports only; one answered with a stop is not added.
  std::vector<std::uint64_t> progress;
  // Counts accepted reports, so 2 lets the values at index 0 and 1 through and refuses the third.
  std::optional<std::size_t> stop_at;
  // Runs before the value is stored, so inside it progress.size() is the index of the current
  // report.
  std::function<void()> at_report;

  // The callback captures `this`, so the context must not be used after this object is gone. The
  // job id and the 777 downloaded bytes have to come back unchanged in every report.
  JobProgressContext context() {
    return {[this](std::string_view job_id, std::uint64_t downloaded, std::uint64_t speed,
                   downloads::JobStatus status, std::uint64_t value) -> Status {
              EXPECT_EQ(job_id, "game-1");
              EXPECT_EQ(downloaded, 777u);
              EXPECT_EQ(speed, 0u);
              EXPECT_EQ(status, downloads::JobStatus::extracting);
              if (at_report) at_report();
              if (stop_at && progress.size() == *stop_at) return fail("Paused.");
              progress.push_back(value);
              return {};
            },
            "game-1", 777};
  }
};

class Extraction : public ::testing::Test {
 protected:
  fs::path archive() const { return scratch_ / "package.zip"; }
  fs::path destination() const { return scratch_ / "games" / "stage-1"; }

  // Rewrites the archive on each call but keeps using the same ledger and the same reports.
  // Without an `executable` none is looked for, and the returned path is empty.
  Result<installation::StagedPackage> extract(const std::vector<ZipEntrySpec>& entries,
                                              std::optional<std::string> executable = "Game.exe",
                                              ProgressMapping mapping = ProgressMapping::whole) {
    test_support::write_zip(archive(), entries);
    auto context = reports_.context();
    return installation::extract_package_zip(archive(), destination(), executable, mapping, context,
                                             ledger_);
  }

  // Relative path → content of every file under the destination ("/" for folders).
  std::map<std::string, std::string> written() const {
    // Needs an existing destination, since the directory iterator throws on a missing one.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(destination())) {
      const auto rel = e.path().lexically_relative(destination()).generic_string();
      if (e.is_directory()) {
        out[rel] = "/";
      } else {
        std::ifstream in(e.path(), std::ios::binary);
        out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return out;
  }

  // Must stay ahead of ledger_, whose initialiser uses it; members are initialised in the order of
  // their declaration.
  test_support::ScratchFolder scratch_;
  Reports reports_;
  StagingLedger ledger_{scratch_ / "games" / "stage-1"};
};

TEST_F(Extraction, WritesEveryEntryAndRecordsItsDigestInArchiveOrder) {
  // No entry exists for data/ or data/levels/, so extraction has to make parent folders itself.
  // The backslash name comes out with forward slashes, and GAME.exe matches the wanted Game.exe
  // despite its case.
  const auto staged = extract({zip_folder("bin/"), zip_file("bin/GAME.exe", "MZ game"),
                               zip_file("data\\levels\\1.dat", std::string(5000, 'x')),
                               [] {
                                 auto e = zip_file("readme.txt", std::string(100'000, 'r'));
                                 e.deflate = true;
                                 return e;
                               }(),
                               zip_folder("empty/")});
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(staged->executable, destination() / "bin/GAME.exe");
  // Five entries give three records: folders are created but not listed as owned files.
  ASSERT_EQ(staged->files.size(), 3u);
  EXPECT_EQ(staged->files[0], (library::OwnedFile{"bin/GAME.exe", text::sha256_hex("MZ game"), 7}));
  EXPECT_EQ(staged->files[1].path, "data/levels/1.dat");
  EXPECT_EQ(staged->files[1].sha256, text::sha256_hex(std::string(5000, 'x')));
  EXPECT_EQ(staged->files[2].path, "readme.txt");
  EXPECT_EQ(staged->files[2].bytes, 100'000u);
  EXPECT_EQ(written(),
            (std::map<std::string, std::string>{{"bin", "/"},
                                                {"bin/GAME.exe", "MZ game"},
                                                {"data", "/"},
                                                {"data/levels", "/"},
                                                {"data/levels/1.dat", std::string(5000, 'x')},
                                                {"empty", "/"},
                                                {"readme.txt", std::string(100'000, 'r')}}));
  // Steps 0 to 4 before each entry, then 5 of 5.
  EXPECT_EQ(reports_.progress, (std::vector<std::uint64_t>{0, 20, 40, 60, 80, 100}));
}

TEST_F(Extraction, MapsProgressIntoHalvesForDependencyRecipes) {
  const std::vector<ZipEntrySpec> three = {zip_file("a", "1"), zip_file("b", "2"),
                                           zip_file("c", "3")};
  ASSERT_TRUE(extract(three, std::nullopt, ProgressMapping::first_half));
  // Three entries share 50 points, rounded down: 50/3 is 16, 100/3 is 33, and the end is 50.
  EXPECT_EQ(reports_.progress, (std::vector<std::uint64_t>{0, 16, 33, 50}));
  fs::remove_all(destination());
  // The reports outlive an extraction, so without this the second list would start with the first
  // one's values.
  reports_.progress.clear();
  const auto files = extract(three, std::nullopt, ProgressMapping::second_half);
  ASSERT_TRUE(files);
  // The same steps shifted by 50: 50 + 16 is 66 and 50 + 33 is 83.
  EXPECT_EQ(reports_.progress, (std::vector<std::uint64_t>{50, 66, 83, 100}));
  EXPECT_TRUE(files->executable.empty());
  EXPECT_EQ(files->files.size(), 3u);
}

TEST_F(Extraction, ReadsNamesAsUtf8WhenTheyAreElseAsCodePage437) {
  struct NameCase {
    // The bytes as they stand in the archive. "\x81" is a literal of its own because a hex escape
    // would also swallow the "be" of "ber" as digits.
    const char* stored;
    bool utf8_flag;
    const char* path;
  };
  // The flag never decides: a flagged name that is not UTF-8 (a lone 0xFF,
  // an overlong "..") is read as code page 437 like an unflagged one.
  const NameCase cases[] = {
      {"\x81"
       "ber/\x9b.txt",
       false, "\u00fcber/\u00a2.txt"},
      {"caf\u00e9.txt", false, "caf\u00e9.txt"},
      {"\u00c4.txt", true, "\u00c4.txt"},
      {"assets/\xff\xfe.txt", true, "assets/\u00a0\u25a0.txt"},
      {"\xc0\xae\xc0\xae/x", true, "\u2514\u00ab\u2514\u00ab/x"},
  };
  std::vector<ZipEntrySpec> entries;
  for (const auto& c : cases) {
    // The content is the expected path, so a file that ends up under another case's name is
    // noticed as well.
    entries.push_back(zip_file(c.stored, c.path));
    entries.back().utf8_flag = c.utf8_flag;
  }
  // The required executable goes last, so that staged->files[i] lines up with cases[i].
  entries.push_back(zip_file("Game.exe", "MZ"));
  const auto staged = extract(entries);
  ASSERT_TRUE(staged) << staged.error();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(staged->files[i].path, cases[i].path);
    EXPECT_EQ(written()[cases[i].path], cases[i].path);
  }
}

struct RefusalCase {
  const char* what;
  std::vector<ZipEntrySpec> entries;
  const char* error;
};

// Stores one byte but claims other sizes in the headers, so limits in the gigabytes can be tested
// with a tiny archive. This suits the checking pass, which goes by the declared sizes.
ZipEntrySpec declared(std::string name, std::uint64_t size, std::uint64_t compressed) {
  auto entry = zip_file(std::move(name), "x");
  entry.declared_size = size;
  entry.declared_compressed_size = compressed;
  return entry;
}

// The octal modes carry the file type: 0120777 is a symbolic link and 0100644 a regular file. With
// `dos` the entry claims a DOS origin, and the link bits then have no meaning.
ZipEntrySpec with_mode(std::string name, std::uint32_t mode, bool dos = false) {
  auto entry = zip_file(std::move(name), "target");
  entry.unix_mode = mode;
  entry.made_on_dos = dos;
  return entry;
}

// Several cases hold no Game.exe and still expect their own error, so a refused entry must be
// reported ahead of a missing executable.
TEST_F(Extraction, TheCheckingPassRefusesBeforeWritingAnything) {
  const char* too_many = "The package contains too many files.";
  const char* link = "Symbolic links are not allowed in managed packages.";
  const char* colliding = "The package contains colliding Windows paths.";
  const char* limits = "The expanded package exceeds its size or compression limits.";
  const char* unsafe = "Archive contains an unsafe Windows path.";
  const char* too_long = "The package contains a name longer than this system allows.";
  // Name length is limited in bytes, not characters: 128 characters of two bytes make 256, one
  // more than the 255 allowed.
  std::string two_byte_name;  // 256 bytes in 128 characters
  for (int i = 0; i < 128; ++i) two_byte_name += "\u00e9";
  // The size cases sit just past their limits. Four entries of 1 GiB plus one byte exceed the
  // total. 1,049,000 / 1048 is about 1000.95, which a truncating division would pass as 1000, so
  // the fraction has to count. The ratio applies only above 1 MiB, hence the sizes of 1,048,577.
  const RefusalCase cases[] = {
      {"no entries", {}, too_many},
      {"a symbolic link", {zip_file("Game.exe", "MZ"), with_mode("lib", 0120777)}, link},
      {"names differing in case",
       {zip_file("Readme.TXT", "1"), zip_file("readme.txt", "2")},
       colliding},
      {"a backslash path", {zip_file("a\\b.ini", "1"), zip_file("A/B.ini", "2")}, colliding},
      {"a folder and a file", {zip_folder("dir/"), zip_file("dir", "1")}, colliding},
      {"full Unicode case", {zip_file("\u00c4.txt", "1"), zip_file("\u00e4.TXT", "2")}, colliding},
      {"an entry of 1 GiB + 1", {declared("big", GIB + 1, GIB)}, limits},
      {"a total above 4 GiB",
       {declared("a", GIB, GIB), declared("b", GIB, GIB), declared("c", GIB, GIB),
        declared("d", GIB, GIB), declared("e", 1, 1)},
       limits},
      {"a ratio above 1000", {declared("bomb", 1'049'000, 1048)}, limits},
      {"a ratio of 1001 at 1 MiB + 1", {declared("bomb", 1'048'577, 1047)}, limits},
      {"1 MiB + 1 from nothing", {declared("bomb", 1'048'577, 0)}, limits},
      {"an unsafe name", {zip_file("Game.exe", "MZ"), zip_file("../evil.dll", "x")}, unsafe},
      {"a system name", {zip_file(".lanternoak-setup.log", "x")}, unsafe},
      // Only the leading "." components of tar-style names go.
      {"a parent after ./", {zip_file("Game.exe", "MZ"), zip_file("./../evil.dll", "x")}, unsafe},
      {"a dot further in", {zip_file("Game.exe", "MZ"), zip_file("data/./x", "x")}, unsafe},
      {"a slash after ./", {zip_file("Game.exe", "MZ"), zip_file(".//x", "x")}, unsafe},
      {"a file called .", {zip_file("Game.exe", "MZ"), zip_file(".", "x")}, unsafe},
      {"a system name after ./", {zip_file("./.lanternoak-setup.log", "x")}, unsafe},
      {"./a beside a", {zip_file("./a", "1"), zip_file("a", "2")}, colliding},
      {"an unsafe name flagged as UTF-8 that is not",
       {zip_file("Game.exe", "MZ"),
        [] {
          auto e = zip_file("\xff\\..\\evil.dll", "x");
          e.utf8_flag = true;
          return e;
        }()},
       unsafe},
      {"a file name of 256 bytes",
       {zip_file("Game.exe", "MZ"), zip_file("data/" + std::string(256, 'n'), "x")},
       too_long},
      {"a folder name of 256 bytes", {zip_file(two_byte_name + "/Game.exe", "MZ")}, too_long},
  };
  for (const auto& c : cases) {
    fs::remove_all(scratch_ / "games");
    const auto staged = extract(c.entries);
    ASSERT_FALSE(staged) << c.what;
    EXPECT_EQ(staged.error(), c.error) << c.what;
    EXPECT_TRUE(fs::is_directory(destination())) << c.what;
    // The destination itself is already made when the check refuses, but it has to be empty.
    EXPECT_TRUE(fs::is_empty(destination())) << c.what;
    // Not even the initial 0 is reported, because reports begin with the writing.
    EXPECT_TRUE(reports_.progress.empty()) << c.what;
  }
}

TEST_F(Extraction, DropsTheLeadingDotComponentsOfTarStyleNames) {
  // "./" appears twice and names the destination itself: it neither collides with its repetition
  // nor yields a file or folder. The backslash form ".\" is dropped in the same way, and "././"
  // loses both dots.
  const auto staged =
      extract({zip_folder("./"), zip_folder("./bin/"), zip_file("./bin/Game.exe", "MZ"),
               zip_file(".\\data\\a.dat", "a"), zip_file("././readme", "r"), zip_folder("./")});
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(staged->executable, destination() / "bin/Game.exe");
  std::vector<std::string> paths;
  for (const auto& file : staged->files) paths.push_back(file.path.str());
  EXPECT_EQ(paths, (std::vector<std::string>{"bin/Game.exe", "data/a.dat", "readme"}));
  EXPECT_EQ(written(), (std::map<std::string, std::string>{{"bin", "/"},
                                                           {"bin/Game.exe", "MZ"},
                                                           {"data", "/"},
                                                           {"data/a.dat", "a"},
                                                           {"readme", "r"}}));
  // The root entries count as steps like any other.
  EXPECT_EQ(reports_.progress.size(), 7u);
}

// Counterpart of the refusals, with values on the permitted side: exactly 4 GiB in total,
// 1,049,000 / 1049 = 1000 exactly, and 1 MiB from nothing, which is not yet large enough for the
// ratio. The last case has a path of 240 + 1 + 239 = 480 bytes, since the limit of 255 holds for
// each component and not for the whole path.
TEST_F(Extraction, AcceptsEntriesAtTheLimits) {
  // Declared-only sizes: the checking pass alone judges them.
  const std::vector<ZipEntrySpec> cases[] = {
      {declared("a", GIB, GIB), declared("b", GIB, GIB), declared("c", GIB, GIB),
       declared("d", GIB, GIB)},
      {declared("ratio-1000", 1'049'000, 1049)},
      {declared("just-under-1001", 1'048'577, 1049)},
      {declared("one-mebibyte", 1'048'576, 0)},
      {with_mode("regular", 0100644), with_mode("dos-link-bits", 0120777, true)},
      {zip_file(std::string(255, 'n'), "x"),
       zip_file(std::string(240, 'd') + "/" + std::string(239, 'f'), "x")},
  };
  for (const auto& entries : cases) {
    test_support::write_zip(archive(), entries);
    auto zip = platform::ZipArchive::open(archive());
    ASSERT_TRUE(zip);
    // Called directly because a full extraction would go on to write and fail on the one-byte
    // contents.
    const auto planned = installation::check_package_entries(*zip);
    EXPECT_TRUE(planned) << entries.front().name << ": " << planned.error();
  }
}

TEST_F(Extraction, CountsEntriesUpToFiftyThousand) {
  // The last accepted count and the first refused one.
  for (const std::size_t count : {50'000u, 50'001u}) {
    std::vector<ZipEntrySpec> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back(zip_file(std::to_string(i), ""));
    test_support::write_zip(archive(), entries);
    auto zip = platform::ZipArchive::open(archive());
    ASSERT_TRUE(zip);
    const auto planned = installation::check_package_entries(*zip);
    if (count == 50'000) {
      ASSERT_TRUE(planned) << planned.error();
      // On success the check returns the number of entries.
      EXPECT_EQ(*planned, 50'000u);
    } else {
      EXPECT_EQ(planned.error(), "The package contains too many files.");
    }
  }
}

// These faults show only when the data is read, so the checking pass lets them through and the
// failure comes in the middle of writing.
TEST_F(Extraction, RefusesDamagedDataWhileWritingAndKeepsWhatWasWritten) {
  auto bad_crc = zip_file("b.dat", "payload");
  bad_crc.declared_crc = 0x12345678;
  auto short_data = zip_file("b.dat", "payload");
  // The payload has 7 bytes, so the entry ends 13 bytes before its declared size.
  short_data.declared_size = 20;
  auto long_data = zip_file("b.dat", "payload");
  // Four bytes more than declared; this gets a message of its own, while the other kinds of damage
  // share one.
  long_data.declared_size = 3;
  auto bad_deflate = zip_file("b.dat", std::string(1000, 'z'));
  bad_deflate.deflate = true;
  bad_deflate.declared_crc = 1;
  auto cut_deflate = zip_file("b.dat", std::string(1000, 'z'));
  cut_deflate.deflate = true;
  // Leaves the inflater 4 bytes of input, too few to produce the 1000 declared bytes.
  cut_deflate.declared_compressed_size = 4;
  const RefusalCase cases[] = {
      {"a bad CRC", {zip_file("a.txt", "first"), bad_crc}, "Could not extract a package file."},
      {"a bad CRC after inflating",
       {zip_file("a.txt", "first"), bad_deflate},
       "Could not extract a package file."},
      // The reader notices data that ends early itself.
      {"short data", {zip_file("a.txt", "first"), short_data}, "Could not extract a package file."},
      {"deflate data cut short",
       {zip_file("a.txt", "first"), cut_deflate},
       "Could not extract a package file."},
      {"long data",
       {zip_file("a.txt", "first"), long_data},
       "A ZIP entry did not match its declared size."},
  };
  for (const auto& c : cases) {
    fs::remove_all(scratch_ / "games");
    const auto staged = extract(c.entries);
    ASSERT_FALSE(staged) << c.what;
    EXPECT_EQ(staged.error(), c.error) << c.what;
    // The complete entry before the damaged one stays.
    EXPECT_EQ(written().at("a.txt"), "first") << c.what;
    // The damaged file stays too: a failed extraction does not clean up after itself but leaves
    // that to the ledger.
    EXPECT_TRUE(fs::exists(destination() / "b.dat")) << c.what;
  }
}

TEST_F(Extraction, NeedsExactlyOneExecutable) {
  const char* error = "Expected exactly one Game.exe in the package.";
  // Matches in different folders count together, so two of them are as wrong as none.
  EXPECT_EQ(extract({zip_file("game.exe", "MZ"), zip_file("bin/GAME.EXE", "MZ")}).error(), error);
  fs::remove_all(scratch_ / "games");
  // The whole file name has to match; game.exe.txt does not count.
  EXPECT_EQ(extract({zip_file("game.exe.txt", "MZ"), zip_file("readme", "x")}).error(), error);
  fs::remove_all(scratch_ / "games");
  // Only ASCII letters fold: a Turkish dotted capital İ is another letter.
  EXPECT_EQ(extract({zip_file("\u0130game.exe", "MZ")}, "igame.exe").error(),
            "Expected exactly one igame.exe in the package.");
}

TEST_F(Extraction, NeedsANewDestination) {
  // Even an empty existing folder is refused.
  fs::create_directories(destination());
  EXPECT_EQ(extract({zip_file("Game.exe", "MZ")}).error(), "The staging directory must be new.");
  EXPECT_TRUE(fs::is_empty(destination()));
  ledger_.remove_all();  // the folder was found, not made: it stays
  EXPECT_TRUE(fs::is_directory(destination()));
}

TEST_F(Extraction, ReportsArchivesItCannotOpen) {
  EXPECT_EQ(installation::extract_package_zip(archive(), destination(), "Game.exe",
                                              ProgressMapping::whole, reports_.context(), ledger_)
                .error(),
            "Downloaded archive is unavailable.");
  // Gives the second call a new destination, whatever the first one left there.
  fs::remove_all(destination());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // archive is opened.
  std::ofstream(archive()) << "not a zip at all";
  EXPECT_EQ(installation::extract_package_zip(archive(), destination(), "Game.exe",
                                              ProgressMapping::whole, reports_.context(), ledger_)
                .error(),
            "The package is not a supported ZIP archive.");
}

TEST_F(Extraction, StopsAtTheReportAfterAPause) {
  // Reports 0 and 1 precede a and b; the third, due before c, is refused, so c is not written.
  reports_.stop_at = 2;
  const auto staged = extract({zip_file("a", "1"), zip_file("b", "2"), zip_file("c", "3")});
  EXPECT_EQ(staged.error(), "Paused.");
  EXPECT_EQ(written(), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  ledger_.remove_all();
  EXPECT_FALSE(fs::exists(destination()));
  // Taking back the run removes the staging folder but not its parent.
  EXPECT_TRUE(fs::is_directory(scratch_ / "games"));
}

TEST_F(Extraction, RefusesALinkPutInPlaceOfAFolderWhileItRuns) {
  fs::create_directories(scratch_ / "elsewhere");
  reports_.at_report = [&] {
    // The second report falls after Game.exe and before sub/x.dll. By then the checks have passed,
    // so the link has to be caught when the entry's folder is prepared.
    if (reports_.progress.size() == 1)
      fs::create_symlink(scratch_ / "elsewhere", destination() / "sub");
  };
  const auto staged = extract({zip_file("Game.exe", "MZ"), zip_file("sub/x.dll", "x")});
  EXPECT_EQ(staged.error(), "A linked directory cannot be used for installation.");
  // Shows that the refusal came before x.dll could be written through the link.
  EXPECT_TRUE(fs::is_empty(scratch_ / "elsewhere"));
}

TEST_F(Extraction, TheLedgerTakesAwayOnlyWhatTheRunMade) {
  ASSERT_TRUE(extract({zip_file("Game.exe", "MZ"), zip_file("data/a.pak", "a")}));
  // Something the run did not make keeps its folder.
  std::ofstream(destination() / "data" / "user.sav") << "mine";
  ledger_.remove_all();
  // Game.exe and a.pak are gone. data/ is not empty and stays, and so does the destination above
  // it.
  EXPECT_EQ(written(),
            (std::map<std::string, std::string>{{"data", "/"}, {"data/user.sav", "mine"}}));
}

}  // namespace
