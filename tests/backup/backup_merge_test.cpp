// Exporting the library to a backup and merging one back: what travels, what
// is skipped, the limits and the preferences merge rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "backup/backup.hpp"
#include "core/core.hpp"
#include "documents/document_store.hpp"
#include "library/executable_inspection.hpp"
#include "library/library_entries.hpp"
#include "preferences/preferences_validation.hpp"
#include "support/launch_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
// One fixed time in Unix milliseconds, passed to reading, merging and validating so that results
// do not depend on the real clock.
constexpr std::uint64_t NOW = 1'750'000'000'000;

// The last two fields are the same for every collection made here, so two of them compare equal
// exactly when id and name match.
preferences::Collection collection(std::string id, std::string name) {
  return {std::move(id), std::move(name), "mint", std::nullopt};
}

// Gives each test an empty core in its own scratch folder, with real files for the shortcuts,
// because the merge checks hashes against what is on disk.
class BackupMerge : public ::testing::Test {
 protected:
  BackupMerge() : core(test_support::make_test_core(scratch / "data")) {
    fs::create_directories(scratch / "data");
  }

  // Makes an entry whose hash matches its file on disk. The file is written only when it is
  // missing, so a second call with the same name reuses the first call's bytes, even under another
  // id, and the hash still fits. The id is added to the bytes so that files made for different ids
  // get different hashes.
  library::Entry shortcut(const std::string& id, const std::string& file_name) {
    const auto exe = scratch / file_name;
    if (!fs::exists(exe)) test_support::write_file(exe, test_support::pe_bytes(64) + id);
    library::Entry e;
    e.game_id = id;
    e.title = "Game " + id;
    e.executable = exe;
    e.sha256 = *library::hash_file_sha256(exe);
    e.added_at = 5;
    e.custom = true;
    return e;
  }

  // Takes the whole route of a real import: save to a file, read it back with its limits, check
  // the executables, then merge. An error from saving, reading or merging is returned as it is, so
  // a test can see a refusal from any of these steps.
  Result<backup::MergeCounts> import(const backup::Backup& backup) {
    const auto file = scratch / "backup.json";
    if (auto saved = documents::save_local_document(file, backup, backup::MAX_BACKUP_FILE_BYTES);
        !saved)
      return std::unexpected(saved.error());
    auto read = backup::read_backup(file, NOW);
    if (!read) return std::unexpected(read.error());
    std::set<std::string> existing;
    // The ids already in the library go to the executable check, which must know which entries are
    // not new.
    for (const auto& [id, e] : core.library.entries) existing.insert(id);
    const auto checks = backup::check_backup_executables(*read, existing);
    return backup::merge_backup(core, *read, checks, NOW);
  }

  // Declared before core because members are built in this order and core's initialiser uses this
  // path; in the reverse order it would read an unbuilt member.
  test_support::ScratchFolder scratch;
  runtime::Core core;
};

TEST_F(BackupMerge, ExportStripsManagedAndCoversAndReimportMergesNothing) {
  ASSERT_TRUE(library::upsert_library_entry(core.library, shortcut("custom-1", "a.exe")));
  auto managed = shortcut("zelda64", "z.exe");
  managed.custom = false;
  managed.managed = library::ManagedInstallation{};
  core.library.entries.edit()["zelda64"] = managed;
  auto& doc = core.preferences.document.edit();
  doc.collections = {collection("c1", "Favourites")};
  doc.games["zelda64"].wishlist = true;
  doc.games["zelda64"].cover = std::string(64, 'a') + ".png";
  doc.games["zelda64"].collections = {"c1"};
  doc.wishlist_order = {"zelda64"};
  doc.activity["zelda64"].total_seconds = 30;
  // A copy, since doc refers to the live document and would change along with it.
  const auto before = doc;

  const auto backup = backup::make_backup(core);
  // The managed game is still exported, but as a plain entry without its installation; its cover
  // is dropped because artwork does not travel.
  ASSERT_EQ(backup.entries.size(), 2u);
  EXPECT_EQ(backup.entries[0].game_id, "custom-1");
  for (const auto& e : backup.entries) EXPECT_FALSE(e.managed);
  EXPECT_FALSE(backup.preferences.games.at("zelda64").cover);

  auto counts = import(backup);
  ASSERT_TRUE(counts) << counts.error();
  // Both ids are already in the library, so both entries are skipped. The preferences must come
  // out equal to the copy, including the local cover that the backup lacks.
  EXPECT_EQ(counts->merged, 0u);
  EXPECT_EQ(counts->skipped, 2u);
  EXPECT_EQ(core.preferences.document, before);
  EXPECT_EQ(backup::backup_summary(*counts),
            "Merged 0 verified executable shortcuts; skipped 2 existing or unavailable copies. "
            "Existing settings and notes were kept. Custom artwork is not included in backups.");
}

TEST_F(BackupMerge, FiveHundredEntriesAreReadAndFiveHundredOneAreNot) {
  backup::Backup backup;
  // All 500 entries share one id: reading limits the count and does not refuse repeated ids.
  backup.entries.resize(500, shortcut("custom-1", "a.exe"));
  const auto file = scratch / "many.json";
  ASSERT_TRUE(documents::save_local_document(file, backup, backup::MAX_BACKUP_FILE_BYTES));
  EXPECT_TRUE(backup::read_backup(file, NOW));
  backup.entries.push_back(backup.entries.front());
  ASSERT_TRUE(documents::save_local_document(file, backup, backup::MAX_BACKUP_FILE_BYTES));
  auto refused = backup::read_backup(file, NOW);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Unsupported library backup.");
  backup.entries.clear();
  // The entries are cleared first so that the version alone causes this refusal, which has the
  // same text as the one for too many entries.
  backup.version = 2;
  ASSERT_TRUE(documents::save_local_document(file, backup, backup::MAX_BACKUP_FILE_BYTES));
  EXPECT_EQ(backup::read_backup(file, NOW).error(), "Unsupported library backup.");
}

// Three entries, one merged. The first is intact and goes in; the second file changes before the
// check, so its hash no longer fits; the third passes the check but changes before the merge,
// which therefore has to look at the file again rather than rely on the earlier result.
TEST_F(BackupMerge, AReplacedExecutableIsSkippedEvenWhenReplacedAfterHashing) {
  backup::Backup backup;
  backup.entries = {shortcut("custom-1", "a.exe"), shortcut("custom-2", "b.exe"),
                    shortcut("custom-3", "c.exe")};
  // A backup may claim a managed installation. The merge must drop that claim and add the entry as
  // a custom one, as the last two checks show.
  backup.entries[0].managed = library::ManagedInstallation{};
  test_support::write_file(scratch / "b.exe", test_support::pe_bytes(64) + "other");
  const auto file = scratch / "backup.json";
  ASSERT_TRUE(documents::save_local_document(file, backup, backup::MAX_BACKUP_FILE_BYTES));
  auto read = backup::read_backup(file, NOW);
  ASSERT_TRUE(read);
  const auto checks = backup::check_backup_executables(*read, {});
  // Replaced between the hash and the merge: the merge sees it changed.
  test_support::write_file(scratch / "c.exe", test_support::pe_bytes(64) + "changed later");
  auto counts = backup::merge_backup(core, *read, checks, NOW);
  ASSERT_TRUE(counts) << counts.error();
  EXPECT_EQ(counts->merged, 1u);
  EXPECT_EQ(counts->skipped, 2u);
  ASSERT_TRUE(core.library.entries.contains("custom-1"));
  EXPECT_FALSE(core.library.entries.at("custom-1").managed);
  EXPECT_TRUE(core.library.entries.at("custom-1").custom);
}

// Each case pairs a good first entry with a spoiled second one. The import fails with the case's
// text, yet custom-1 stays in the library: entries are merged one at a time and are not rolled
// back.
TEST_F(BackupMerge, EntryRefusalsStopTheImportAfterEarlierMerges) {
  struct Case {
    std::function<void(library::Entry&)> change;
    std::string text;
  } cases[] = {
      {[](library::Entry& e) { e.game_id = "Custom-X"; }, "Invalid backup entry."},
      {[](library::Entry& e) { e.arguments.assign(33, "-x"); }, "Invalid backup entry."},
      {[](library::Entry& e) { e.arguments = {std::string(1025, 'a')}; }, "Invalid backup entry."},
      {[](library::Entry& e) { e.arguments = {std::string("a\0b", 3)}; }, "Invalid backup entry."},
      {[](library::Entry& e) { e.title = "   "; }, "Invalid backup entry."},
      {[](library::Entry& e) { e.title = "Bad\rtitle"; },
       "Use text up to 120 characters, without control characters."},
      {[](library::Entry& e) { e.working_directory = "relative/folder"; },
       "Choose a local folder."},
      {[this](library::Entry& e) { e.working_directory = scratch / "missing"; },
       "The selected folder is unavailable."},
  };
  int n = 10;
  for (const auto& c : cases) {
    // Emptied for each case, so that finding custom-1 afterwards proves this import added it.
    core.library.entries.edit().clear();
    backup::Backup backup;
    backup.entries = {shortcut("custom-1", "a.exe"),
                      shortcut("custom-" + std::to_string(++n), "b.exe")};
    c.change(backup.entries[1]);
    auto counts = import(backup);
    ASSERT_FALSE(counts) << c.text;
    EXPECT_EQ(counts.error(), c.text);
    EXPECT_TRUE(core.library.entries.contains("custom-1")) << c.text;
  }
}

// An empty backup merges without trouble, so the job's status alone decides. Paused, failed,
// cancelled and complete jobs let the merge through; a queued one blocks it.
TEST_F(BackupMerge, BusyLibraryRefusesTheMerge) {
  downloads::Job job;
  job.game_id = "zelda64";
  for (const std::string status : {"paused", "failed", "cancelled", "complete"}) {
    job.status = status;
    core.downloads.jobs = {job};
    EXPECT_TRUE(import(backup::Backup{})) << status;
  }
  job.status = "queued";
  core.downloads.jobs = {job};
  auto refused = import(backup::Backup{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Close tracked games and pause downloads before merging a backup.");
}

TEST_F(BackupMerge, CollectionsMergeByIdAndNameUpToForty) {
  core.preferences.document.edit().collections = {collection("c1", "Favourites")};
  backup::Backup backup;
  // Against the local c1 Favourites, c2 is dropped because its name matches when case is ignored,
  // c1 because its id is taken, and only c3 is added.
  backup.preferences.collections = {collection("c2", "FAVOURITES"), collection("c1", "Other"),
                                    collection("c3", "New")};
  backup.preferences.games["zelda64"].collections = {"c3", "c2"};
  backup.preferences.games["shipwright"].notes = "from backup";
  core.preferences.document.edit().games["shipwright"].notes = "mine";
  auto merged = import(backup);
  ASSERT_TRUE(merged) << merged.error();
  const auto& doc = *core.preferences.document;
  ASSERT_EQ(doc.collections.size(), 2u);
  EXPECT_EQ(doc.collections[1], collection("c3", "New"));
  // The game's link to c2 goes along with the dropped collection; it is not turned into a link to
  // c1.
  EXPECT_EQ(doc.games.at("zelda64").collections, std::vector<std::string>{"c3"});
  EXPECT_EQ(doc.games.at("shipwright").notes, "mine");

  core.preferences.document.edit().collections.clear();
  core.preferences.document.edit().games.clear();
  // With 40 collections the list is full: a new one is left out silently and the import still
  // succeeds.
  for (int i = 0; i < 40; ++i)
    core.preferences.document.edit().collections.push_back(
        collection("k" + std::to_string(i), "Shelf " + std::to_string(i)));
  backup.preferences.collections = {collection("z1", "Brand new")};
  backup.preferences.games.clear();
  ASSERT_TRUE(import(backup));
  EXPECT_EQ(core.preferences.document->collections.size(), 40u);
  EXPECT_EQ(core.preferences.document->collections.back().id, "k39");
}

// 1000 wishlist ids are valid and the backup's one more makes 1001. Entries are merged before the
// preferences are validated, so the import reports an error while custom-1 stays and the
// preferences keep their old value.
TEST_F(BackupMerge, AnOverLimitMergeKeepsEntriesAndLeavesPreferencesUnchanged) {
  auto& doc = core.preferences.document.edit();
  for (int i = 0; i < 1000; ++i) doc.wishlist_order.push_back("custom-w" + std::to_string(i));
  ASSERT_TRUE(preferences::validate_preferences_document(doc, NOW));
  const auto before = doc;
  backup::Backup backup;
  backup.entries = {shortcut("custom-1", "a.exe")};
  backup.preferences.wishlist_order = {"custom-extra"};
  auto expected = doc;
  expected.wishlist_order.push_back("custom-extra");
  // Validates the expected merged document directly to get the refusal text, so the test follows
  // the validator's wording.
  const auto text = preferences::validate_preferences_document(expected, NOW);
  ASSERT_FALSE(text);
  auto refused = import(backup);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), text.error());
  EXPECT_EQ(core.preferences.document, before);
  EXPECT_TRUE(core.library.entries.contains("custom-1"));
}

}  // namespace
