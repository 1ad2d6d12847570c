/*
 * Exercises the functions that change the game library: adding, removing, recording installs,
 * rolling back, uninstalling and choosing a working folder. Each test starts from an empty
 * in-memory library whose file lies in a scratch folder, then compares library.entries with
 * on_disk() to see that memory and file agree. Version folders have to be written before they are
 * recorded, because recording inspects the executable on disk. Where a call should write nothing,
 * the test deletes the file first and checks that it stays away.
 */
#include "library/library_entries.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/executable_inspection.hpp"
#include "library/library_loading.hpp"
#include "support/blocked_save.hpp"
#include "support/fake_clock.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using library::Entry;
using library::InstalledVersion;
using test_support::pe_bytes;
using test_support::ScratchFolder;
using test_support::write_file;

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string, not an error.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The path and digest are made up, so such an entry suits operations that do not open the
// executable. It has no managed part, and added_at of 5 is easy to tell from the fixture's clock
// time.
Entry custom_entry(const std::string& id) {
  Entry entry;
  entry.game_id = id;
  entry.title = "Game " + id;
  entry.executable = "/games/" + id + ".exe";
  entry.sha256 = std::string(64, 'a');
  entry.added_at = 5;
  entry.custom = true;
  return entry;
}

// Shared state for the tests below: they may fill library.entries directly to set up a case, and
// then call the function under test, which is what saves.
class LibraryEntries : public ::testing::Test {
 protected:
  LibraryEntries() {
    // Only the path is set; neither the folder nor the file is created here. The first successful
    // change has to make both, and tests can take a missing file as proof that nothing was saved.
    library.path = scratch / "data" / "library-v1.json";
    // A fixed time lets added_at be compared exactly after an install.
    clock.set_unix_millis(1'800'000'000'000);
  }

  // A version folder with its executable (a small PE file) recorded in its
  // manifest under `relative`.
  InstalledVersion make_version(const std::string& version,
                                const std::string& relative = "bin/Game.exe") {
    // The result depends only on the arguments and the scratch folder, so calling this again with
    // the same version rewrites the same bytes and returns an equal value. Tests use that to
    // rebuild the expected record of an earlier version.
    InstalledVersion v;
    v.root = scratch / "games" / version;
    v.executable = v.root / relative;
    v.version = version;
    std::string bytes = pe_bytes(64);
    bytes += version;  // a digest of its own per version
    // The file must exist before the next line, which takes the manifest digest from the disk.
    // Manifest and file therefore agree until a test changes one of them.
    write_file(v.executable, bytes);
    v.files.push_back({relative, library::hash_file_sha256(v.executable).value(), bytes.size()});
    v.bytes = bytes.size();
    return v;
  }

  // Reloads the saved file through the library's own loader, so a comparison with library.entries
  // also shows that the fields survive writing and reading.
  library::LibraryDocument on_disk() {
    auto loaded = library::load_library_document(library.path);
    EXPECT_TRUE(loaded) << loaded.error();
    return {1, loaded->entries};
  }

  // Declared first, so the folder is made before the other members and destroyed after them.
  ScratchFolder scratch;
  library::LocalLibrary library;
  test_support::FakeClock clock;
};

TEST_F(LibraryEntries, UpsertAndRemoveWriteTheWholeDocument) {
  ASSERT_TRUE(library::upsert_library_entry(library, custom_entry("custom-1")));
  ASSERT_TRUE(library::upsert_library_entry(library, custom_entry("custom-2")));
  // The second save must hold both entries, not just the one added last.
  EXPECT_EQ(on_disk().entries, library.entries);
  EXPECT_EQ(library.entries.size(), 2u);
  ASSERT_TRUE(library::remove_library_entry(library, "custom-1"));
  EXPECT_EQ(on_disk().entries.size(), 1u);
  // An unknown id is no failure, and the file is rewritten all the same.
  fs::remove(library.path);
  // With the file gone, the load below can match the remaining custom-2 entry only if this call
  // wrote the document again.
  ASSERT_TRUE(library::remove_library_entry(library, "custom-404"));
  EXPECT_EQ(on_disk().entries, library.entries);
  EXPECT_EQ(read_text(library.path).back(), '}');  // pretty text, no final line feed
}

// The limit counts entries, so replacing one at the limit is allowed while adding one is not.
TEST_F(LibraryEntries, TheLimitRefusesOnlyNewIds) {
  for (int i = 0; i < 500; ++i) {
    const auto id = "custom-" + std::to_string(i);
    // Filling the map directly avoids 500 saves. The ids run from custom-0 to custom-499, which is
    // exactly the limit.
    library.entries.edit().emplace(id, custom_entry(id));
  }
  // custom-7 is already present, so the upsert leaves the count at 500.
  auto replaced = custom_entry("custom-7");
  replaced.title = "Renamed";
  ASSERT_TRUE(library::upsert_library_entry(library, replaced));
  EXPECT_EQ(library.entries.at("custom-7").title, "Renamed");
  // This id would make 501 entries, so it is refused and must not appear in memory either.
  auto added = library::upsert_library_entry(library, custom_entry("custom-500"));
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error(), "The local library limit is 500 executable shortcuts.");
  EXPECT_FALSE(library.entries.contains("custom-500"));
}

// Memory may change only together with the file: a refused save has to leave both as they were.
TEST_F(LibraryEntries, AFailedWriteChangesNothing) {
  ASSERT_TRUE(library::upsert_library_entry(library, custom_entry("custom-1")));
  // Both snapshots are taken after one good save, so there is real content that a failed write
  // could have damaged.
  const auto before_memory = library.entries;
  const auto before_disk = read_text(library.path);
  fs::permissions(library.path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  // A privileged user can write in spite of the permission bits, so the refusal is checked only
  // where the bits take effect.
  const bool writable_anyway = ::access(library.path.parent_path().c_str(), W_OK) == 0;
  if (!writable_anyway) {
    EXPECT_FALSE(library::upsert_library_entry(library, custom_entry("custom-2")));
    EXPECT_EQ(library.entries, before_memory);
  }
  // Write permission must be back before the next step puts its obstacle into this folder.
  fs::permissions(library.path.parent_path(), fs::perms::owner_all);
  // A folder that holds something at the temporary name refuses the write for anyone.
  test_support::block_saves_of(scratch / "data" / "library-v1.json");
  auto refused = library::upsert_library_entry(library, custom_entry("custom-3"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), test_support::blocked_save_text(scratch / "data" / "library-v1.json"));
  EXPECT_EQ(library.entries, before_memory);
  EXPECT_EQ(read_text(library.path), before_disk);
}

// Five installs against three retained places: v5 ends as current, v4, v3 and v2 as previous in
// that order, and v1 falls out into unkept.
TEST_F(LibraryEntries, RecordingVersionsKeepsTheThreeNewestEarlierOnes) {
  for (const char* v : {"v1", "v2", "v3", "v4", "v5"}) {
    ASSERT_TRUE(
        library::record_managed_installation(library, "openmw", "OpenMW", make_version(v), clock))
        << v;
  }
  const auto& entry = library.entries.at("openmw");
  ASSERT_TRUE(entry.managed);
  EXPECT_EQ(entry.managed->current.version, "v5");
  ASSERT_EQ(entry.managed->previous.size(), 3u);
  EXPECT_EQ(entry.managed->previous[0].version, "v4");
  EXPECT_EQ(entry.managed->previous[2].version, "v2");
  // The version cut stays named, being removed, in the same write.
  ASSERT_EQ(entry.managed->unkept.size(), 1u);
  // make_version rebuilds the same v1 record, so the whole unkept copy can be compared, not just
  // its name.
  EXPECT_EQ(entry.managed->unkept[0], library::unkept_copy_of(make_version("v1")));
  EXPECT_EQ(entry.version_label, "v5");
  EXPECT_EQ(entry.executable, scratch / "games" / "v5" / "bin" / "Game.exe");
  // The digest is taken from the file again, which ties the entry to the executable now on disk.
  EXPECT_EQ(entry.sha256, library::hash_file_sha256(entry.executable).value());
  EXPECT_EQ(entry.added_at, 1'800'000'000'000u);
  EXPECT_FALSE(entry.custom);
  EXPECT_EQ(on_disk().entries.at("openmw"), entry);
}

// An install over an entry of the same id takes over the user's settings, but turns the entry from
// custom into managed.
TEST_F(LibraryEntries, ReinstallingOverACustomEntryKeepsItsTimeAndArguments) {
  auto custom = custom_entry("openmw");
  custom.added_at = 0;  // taken over even when 0
  custom.arguments = {"--skip-menu"};
  custom.working_directory = scratch / "elsewhere";
  // The folder lies outside any version folder and really exists, so the install has no reason to
  // move or drop it.
  fs::create_directories(scratch / "elsewhere");
  library.entries.edit().emplace("openmw", custom);
  ASSERT_TRUE(
      library::record_managed_installation(library, "openmw", "OpenMW", make_version("v1"), clock));
  const auto& entry = library.entries.at("openmw");
  EXPECT_EQ(entry.added_at, 0u);
  EXPECT_EQ(entry.arguments, std::vector<std::string>{"--skip-menu"});
  // The custom executable does not become a retained version, so there is nothing to roll back to
  // after this install.
  EXPECT_TRUE(entry.managed->previous.empty());
  EXPECT_FALSE(entry.custom);
  EXPECT_EQ(entry.working_directory, scratch / "elsewhere");
}

// Recipe arguments are filled in when the entry has no managed version yet. Later installs leave
// the arguments alone, even when they are empty.
TEST_F(LibraryEntries, AFirstInstallTakesTheRecipeArgumentsAndKeepsClearedOnes) {
  const std::string game = "jak-and-daxter-opengoal";
  ASSERT_TRUE(
      library::record_managed_installation(library, game, "Jak", make_version("v1"), clock));
  EXPECT_EQ(library.entries.at(game).arguments, (std::vector<std::string>{"--game", "jak1"}));
  // On a managed entry an empty list counts as the user's choice, so installing v2 must not bring
  // the recipe's arguments back.
  library.entries.edit().at(game).arguments.clear();
  ASSERT_TRUE(
      library::record_managed_installation(library, game, "Jak", make_version("v2"), clock));
  EXPECT_TRUE(library.entries.at(game).arguments.empty());
  // A custom entry without arguments gets the recipe's on its first install.
  library.entries.edit().erase(game);
  // This entry also has an empty argument list, but without a managed part that is not taken as a
  // deliberate choice.
  auto custom = custom_entry(game);
  library.entries.edit().emplace(game, custom);
  ASSERT_TRUE(
      library::record_managed_installation(library, game, "Jak", make_version("v3"), clock));
  EXPECT_EQ(library.entries.at(game).arguments, (std::vector<std::string>{"--game", "jak1"}));
}

// A working folder below the current version's root is kept relative to that root, so bin/data
// under v1 becomes bin/data under v2.
TEST_F(LibraryEntries, AWorkingFolderInsideTheOldVersionMovesAlong) {
  ASSERT_TRUE(
      library::record_managed_installation(library, "openmw", "OpenMW", make_version("v1"), clock));
  fs::create_directories(scratch / "games" / "v1" / "bin" / "data");
  ASSERT_TRUE(
      library::set_working_directory(library, "openmw", scratch / "games" / "v1" / "bin" / "data"));
  ASSERT_TRUE(
      library::record_managed_installation(library, "openmw", "OpenMW", make_version("v2"), clock));
  EXPECT_EQ(library.entries.at("openmw").working_directory,
            scratch / "games" / "v2" / "bin" / "data");
  // make_version wrote only bin/Game.exe for v2, so this folder exists only because recording the
  // install created it.
  EXPECT_TRUE(fs::is_directory(scratch / "games" / "v2" / "bin" / "data"));
  // Rolling back carries it back into the old version.
  ASSERT_TRUE(library::rollback_to_previous_version(library, "openmw"));
  EXPECT_EQ(library.entries.at("openmw").working_directory,
            scratch / "games" / "v1" / "bin" / "data");
}

TEST_F(LibraryEntries, AnInstalledExecutableMustPassInspection) {
  auto version = make_version("v1");
  // Overwrites the program after its digest was recorded. The reported reason is the file's
  // format, not the digest that no longer matches.
  write_file(version.executable, "not a program");
  auto recorded = library::record_managed_installation(library, "openmw", "OpenMW", version, clock);
  ASSERT_FALSE(recorded);
  EXPECT_EQ(recorded.error(), "This is not a Windows executable.");
  // The refusal comes before any change: the map stays empty and no library file is created.
  EXPECT_TRUE(library.entries.empty());
  EXPECT_FALSE(fs::exists(library.path));
}

// A rollback exchanges the current version with the one it picks and puts the former current
// version at the front of the previous list.
TEST_F(LibraryEntries, RollingBackTwiceSwapsBack) {
  for (const char* v : {"v1", "v2", "v3"}) {
    ASSERT_TRUE(
        library::record_managed_installation(library, "openmw", "OpenMW", make_version(v), clock));
  }
  // Before this call v3 is current and the previous list is v2, v1; afterwards v2 is current and
  // the list is v3, v1.
  ASSERT_TRUE(library::rollback_to_previous_version(library, "openmw"));
  auto* entry = &library.entries.at("openmw");
  EXPECT_EQ(entry->managed->current.version, "v2");
  ASSERT_EQ(entry->managed->previous.size(), 2u);
  EXPECT_EQ(entry->managed->previous[0].version, "v3");
  EXPECT_EQ(entry->managed->previous[1].version, "v1");
  EXPECT_EQ(entry->version_label, "v2");
  EXPECT_EQ(entry->executable, scratch / "games" / "v2" / "bin" / "Game.exe");
  ASSERT_TRUE(library::rollback_to_previous_version(library, "openmw"));
  // Looked up again instead of relying on the old pointer still being valid after the library
  // changed.
  entry = &library.entries.at("openmw");
  EXPECT_EQ(entry->managed->current.version, "v3");
  EXPECT_EQ(entry->managed->previous[0].version, "v2");
  EXPECT_EQ(entry->managed->previous[1].version, "v1");
  EXPECT_EQ(on_disk().entries.at("openmw"), *entry);
}

// The steps build on each other: no entry, a custom entry, one managed version, then two, so that
// each call reaches a later reason for refusal.
TEST_F(LibraryEntries, RollbackRefusals) {
  // Checks the text and that the entries are unchanged. The ASSERT returns from this lambda only,
  // so the test goes on after a failure.
  auto check = [&](const char* game, const std::string& text) {
    const auto before = library.entries;
    auto rolled = library::rollback_to_previous_version(library, game);
    ASSERT_FALSE(rolled) << game;
    EXPECT_EQ(rolled.error(), text) << game;
    EXPECT_EQ(library.entries, before) << game;
  };
  check("openmw", "This game is not installed.");
  library.entries.edit().emplace("custom-1", custom_entry("custom-1"));
  check("custom-1", "This copy is managed outside Dorvo.");
  ASSERT_TRUE(
      library::record_managed_installation(library, "openmw", "OpenMW", make_version("v1"), clock));
  check("openmw", "There is no retained version to roll back to.");
  ASSERT_TRUE(
      library::record_managed_installation(library, "openmw", "OpenMW", make_version("v2"), clock));
  // The retained executable was changed on disk after installation.
  auto& retained = library.entries.edit().at("openmw").managed->previous[0];
  // The new bytes end in "patched" instead of "v1", so the digest differs from the one in the
  // manifest although the file still starts as a PE file.
  write_file(retained.executable, pe_bytes(64) + "patched");
  check("openmw",
        "The retained executable changed. Reinstall a clean version before rolling back.");
  // Recorded under another path (case differences do not matter).
  write_file(retained.executable, pe_bytes(64) + "v1");
  // The content is v1's again and just the spelling of the manifest path differs, so the rollback
  // has to succeed.
  retained.files[0].path = "BIN/game.EXE";
  EXPECT_TRUE(library::rollback_to_previous_version(library, "openmw"));
  // The second rollback makes v2 current again and v1 the retained version, ready for the next
  // case.
  ASSERT_TRUE(library::rollback_to_previous_version(library, "openmw"));
  // An executable outside its version folder.
  auto& outside = library.entries.edit().at("openmw").managed->previous[0];
  write_file(scratch / "outside" / "Game.exe", pe_bytes(64));
  // The file exists and its digest would not match either, but the text shows that its place
  // outside the version's root is what gets reported.
  outside.executable = scratch / "outside" / "Game.exe";
  check("openmw", "Invalid retained executable path.");
}

// Copies from the same package share a digest, and a rollback skips previous copies whose digest
// equals the current one's.
TEST_F(LibraryEntries, ARepairLeavesNoDamagedCopyToRollBackTo) {
  // Each version from its own package; the repair installs v2's again.
  auto packaged = [&](const char* v, const char* folder) {
    // The folder name and the version label are set apart, so two folders can hold the same
    // version. The digest repeats the label's digit: both copies of v2 get 64 times '2'.
    auto version = make_version(folder);
    version.version = v;
    version.digest = std::string(64, v[1]);
    return version;
  };
  for (const auto& version : {packaged("v1", "release-1"), packaged("v2", "release-2"),
                              packaged("v2", "release-2-repaired")}) {
    ASSERT_TRUE(library::record_managed_installation(library, "openmw", "OpenMW", version, clock));
  }
  // Lists folder names with the current version first and then the previous ones in stored order,
  // so one comparison covers both.
  auto roots = [&] {
    const auto& managed = *library.entries.at("openmw").managed;
    std::vector<std::string> names{managed.current.root.filename().string()};
    for (const auto& version : managed.previous) names.push_back(version.root.filename().string());
    return names;
  };
  // The damaged copy stays recorded (an uninstall still removes its files)
  // but a rollback passes over it, now and after rolling back and forth.
  EXPECT_EQ(roots(), (std::vector<std::string>{"release-2-repaired", "release-2", "release-1"}));
  ASSERT_TRUE(library::rollback_to_previous_version(library, "openmw"));
  // release-2 stood first but has the current copy's digest, so release-1 was picked. The repaired
  // copy went to the front and release-2 stayed behind it.
  EXPECT_EQ(roots(), (std::vector<std::string>{"release-1", "release-2-repaired", "release-2"}));
  ASSERT_TRUE(library::rollback_to_previous_version(library, "openmw"));
  // From release-1 the first candidate, release-2-repaired, has another digest and is taken;
  // release-1 then goes to the front.
  EXPECT_EQ(roots(), (std::vector<std::string>{"release-2-repaired", "release-1", "release-2"}));
  EXPECT_EQ(on_disk().entries.at("openmw"), library.entries.at("openmw"));
  // Only copies of the current package left: nothing to roll back to.
  library.entries.edit().at("openmw").managed->previous.erase(
      library.entries.edit().at("openmw").managed->previous.begin());
  // The erase removed release-1, which leaves release-2 with the same digest as the current copy.
  // The list is not empty, yet the answer is the same as if it were.
  auto rolled = library::rollback_to_previous_version(library, "openmw");
  ASSERT_FALSE(rolled);
  EXPECT_EQ(rolled.error(), "There is no retained version to roll back to.");
}

TEST_F(LibraryEntries, AnInterruptedUninstallIsSavedRefusesRollbackAndEndsWithAReinstall) {
  for (const char* v : {"v1", "v2"}) {
    ASSERT_TRUE(
        library::record_managed_installation(library, "openmw", "OpenMW", make_version(v), clock));
  }
  // The mark is saved at once, so an uninstall that stops halfway is still known after a restart.
  ASSERT_TRUE(library::mark_uninstall_started(library, "openmw"));
  EXPECT_TRUE(on_disk().entries.at("openmw").uninstall_started);
  const auto before = library.entries;
  auto rolled = library::rollback_to_previous_version(library, "openmw");
  ASSERT_FALSE(rolled);
  EXPECT_EQ(
      rolled.error(),
      "This game's uninstall was interrupted. Finish the uninstall or repair the game first.");
  EXPECT_EQ(library.entries, before);
  // Marking again writes nothing; an unknown game is no failure.
  fs::remove(library.path);
  // The entry already carries the mark and quake has no entry, so neither call has anything to
  // save and the deleted file must stay absent.
  ASSERT_TRUE(library::mark_uninstall_started(library, "openmw"));
  ASSERT_TRUE(library::mark_uninstall_started(library, "quake"));
  EXPECT_FALSE(fs::exists(library.path));
  // A repair records a whole new version and trusts none the uninstall had
  // begun to take.
  ASSERT_TRUE(
      library::record_managed_installation(library, "openmw", "OpenMW", make_version("v3"), clock));
  const auto& entry = library.entries.at("openmw");
  EXPECT_FALSE(entry.uninstall_started);
  EXPECT_EQ(entry.managed->current.version, "v3");
  EXPECT_TRUE(entry.managed->previous.empty());
  // The former current version v2 comes first and the retained v1 after it; both are handed over
  // for removal, not kept for a rollback.
  ASSERT_EQ(entry.managed->unkept.size(), 2u);
  EXPECT_EQ(entry.managed->unkept[0].root, scratch / "games" / "v2");
  EXPECT_EQ(entry.managed->unkept[1].root, scratch / "games" / "v1");
  EXPECT_TRUE(entry.managed->unkept[0].removing && entry.managed->unkept[1].removing);
}

// Each outcome pairs a folder with what remains of it: no value drops the copy from the list, and
// a value replaces the recorded copy.
TEST_F(LibraryEntries, SettlingUnkeptCopiesRecordsWhatIsLeftOfEach) {
  for (const char* v : {"v1", "v2", "v3", "v4", "v5", "v6"}) {
    ASSERT_TRUE(
        library::record_managed_installation(library, "openmw", "OpenMW", make_version(v), clock));
  }
  ASSERT_EQ(library.entries.at("openmw").managed->unkept.size(), 2u);  // v1 and v2
  // Describes v2 as settled: no longer being removed, with one file left in its folder.
  library::UnkeptCopy left = library::unkept_copy_of(make_version("v2"));
  left.removing = false;
  left.kept = {"saves/a.sav"};
  ASSERT_TRUE(library::settle_unkept_copies(
      library, "openmw",
      {{scratch / "games" / "v1", std::nullopt}, {scratch / "games" / "v2", left}}));
  // v1 had no value and is gone from the list; v2 remains exactly as given.
  EXPECT_EQ(library.entries.at("openmw").managed->unkept, std::vector<library::UnkeptCopy>{left});
  EXPECT_EQ(on_disk().entries.at("openmw"), library.entries.at("openmw"));
  // Outcomes for copies the entry no longer names write nothing.
  fs::remove(library.path);
  // v1 was dropped above, so this outcome matches nothing; the unknown game with no outcomes is
  // likewise accepted without a save.
  ASSERT_TRUE(
      library::settle_unkept_copies(library, "openmw", {{scratch / "games" / "v1", std::nullopt}}));
  ASSERT_TRUE(library::settle_unkept_copies(library, "quake", {}));
  EXPECT_FALSE(fs::exists(library.path));
}

TEST_F(LibraryEntries, WorkingFolderIsCheckedAndCleared) {
  // The folder exists, so the refusal can only be about the missing entry.
  auto unknown = library::set_working_directory(library, "custom-1", scratch.path());
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Add this game first.");
  library.entries.edit().emplace("custom-1", custom_entry("custom-1"));
  fs::create_directories(scratch / "real");
  fs::create_directory_symlink(scratch / "real", scratch / "link");
  ASSERT_TRUE(library::set_working_directory(library, "custom-1", scratch / "link"));
  // The link's target is stored, not the link, so pointing the link elsewhere later does not
  // change the working folder.
  EXPECT_EQ(library.entries.at("custom-1").working_directory, scratch / "real");
  auto missing = library::set_working_directory(library, "custom-1", scratch / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "The selected folder is unavailable.");
  // The refused folder leaves the earlier choice in place.
  EXPECT_EQ(library.entries.at("custom-1").working_directory, scratch / "real");
  // No value means clearing the choice, which skips the check for an existing folder and is saved
  // like any other change.
  ASSERT_TRUE(library::set_working_directory(library, "custom-1", std::nullopt));
  EXPECT_EQ(library.entries.at("custom-1").working_directory, std::nullopt);
  EXPECT_EQ(on_disk().entries.at("custom-1").working_directory, std::nullopt);
}

}  // namespace
