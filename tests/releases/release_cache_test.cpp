/*
 * Loading merges the reviewed snapshot built into the program with the records of
 * releases-v1.json, where the file's record wins. A file that breaks a rule is ignored as a whole
 * and stays on disk as it was. Storing replaces one record, writes the entire merged map to the
 * path kept in the cache, and leaves memory unchanged if the save fails. The tests build their
 * files as text, and most expected counts are the snapshot's 40 records plus the ids added.
 */
#include "releases/release_cache.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/reader.hpp"
#include "json/writer.hpp"
#include "releases/reviewed_release_snapshot.hpp"
#include "support/core_fixtures.hpp"
#include "support/forwarding_file_system.hpp"

namespace {

using catalogue::ReleaseInfo;

constexpr std::string_view FILE_NAME = "releases-v1.json";

// The tag, address and asset id all follow from the release id: 7 gives tag v7 and asset 70. Equal
// arguments give equal records, so tests can compare whole records.
ReleaseInfo release(const std::string& game_id, std::uint64_t release_id) {
  ReleaseInfo r;
  r.game_id = game_id;
  r.release_id = release_id;
  r.tag = "v" + std::to_string(release_id);
  r.url = "https://github.com/o/r/releases/tag/" + r.tag;
  // The broken-file cases look for this value as text in the written record, so it cannot change
  // here alone.
  r.checked_at = 1'800'000'000'000;
  r.assets.push_back({release_id * 10, "a-windows.zip", 100, "https://github.com/o/r/a.zip",
                      std::string(64, 'a'), true, "github", std::nullopt});
  return r;
}

// A release record as a file holds it (compact, every key).
std::string record_text(const std::string& game_id, std::uint64_t release_id) {
  // The compact form has no spaces between tokens, which the text replacements in later tests rely
  // on to find their keys.
  return *json::write_text(release(game_id, release_id), json::Form::compact);
}

// The members are inserted as they are, so a test can pass repeated ids, array records or broken
// text that a writer would not produce.
std::string document_text(const std::string& members, std::uint64_t version = 1) {
  return R"({"version":)" + std::to_string(version) + R"(,"releases":{)" + members + "}}";
}

// `n` records for ids the snapshot does not hold.
std::string many_records(std::size_t n) {
  std::string members;
  for (std::size_t i = 0; i < n; ++i) {
    // Starting at 1000 gives each record its own id: 100 records run from game-1000 to game-1099.
    const std::string id = "game-" + std::to_string(1000 + i);
    members += (i ? "," : "") + ("\"" + id + "\":" + record_text(id, 1 + i));
  }
  return members;
}

releases::ReleaseMap snapshot() {
  return *releases::read_reviewed_release_snapshot(releases::REVIEWED_RELEASE_SNAPSHOT);
}

struct Cache : test_support::DataFolderFixture {
  releases::ReleaseCache load() { return releases::load_release_cache(*this / FILE_NAME); }
  // The cache holds the snapshot's records and nothing else.
  bool is_snapshot_alone(const releases::ReleaseCache& cache) {
    return cache.releases == snapshot();
  }
};

TEST(LoadReleaseCache, WithoutAFileHoldsTheSnapshotAndWritesNothing) {
  Cache f;
  auto cache = f.load();
  EXPECT_EQ(cache.path, f / FILE_NAME);
  // The count belongs to the bundled snapshot, so a change in its number of records changes this
  // and the other totals in these tests.
  EXPECT_EQ(cache.releases.size(), 40u);
  EXPECT_TRUE(f.is_snapshot_alone(cache));
  // The data folder is still empty, so loading did not save the snapshot as a first cache file.
  EXPECT_TRUE(f.picture().empty());
}

TEST(LoadReleaseCache, TheFilesRecordWinsOverTheSnapshot) {
  Cache f;
  // An older release than the snapshot's, and a project the snapshot lacks.
  f.write(FILE_NAME, document_text("\"zelda64\":" + record_text("zelda64", 7) +
                                   ",\"custom-1\":" + record_text("custom-1", 8)));
  const auto before = f.picture();
  auto cache = f.load();
  // The 40 snapshot records plus custom-1. zelda64 adds nothing to the count because the file's
  // record takes the place of the snapshot's.
  EXPECT_EQ(cache.releases.size(), 41u);
  EXPECT_EQ(cache.releases.at("zelda64"), release("zelda64", 7));
  EXPECT_EQ(cache.releases.at("custom-1"), release("custom-1", 8));
  EXPECT_EQ(cache.releases.at("openrct2-pc"), snapshot().at("openrct2-pc"));
  EXPECT_EQ(f.picture(), before);
}

TEST(LoadReleaseCache, TheLaterOfTwoEqualIdsIsKept) {
  Cache f;
  // A repeated id between records is tolerated, unlike a repeated key inside one record, which
  // makes the whole file invalid in a later test.
  f.write(FILE_NAME, document_text("\"custom-1\":" + record_text("custom-1", 1) +
                                   ",\"custom-1\":" + record_text("custom-1", 2)));
  EXPECT_EQ(f.load().releases.at("custom-1").release_id, 2u);
}

TEST(LoadReleaseCache, KeepsTheEntryLimit) {
  {
    Cache f;
    f.write(FILE_NAME, document_text(many_records(100)));
    // The limit of 100 counts the file's own records before the merge, so 100 from the file and 40
    // from the snapshot give 140.
    EXPECT_EQ(f.load().releases.size(), 140u);
  }
  {
    Cache f;
    f.write(FILE_NAME, document_text(many_records(101)));
    EXPECT_TRUE(f.is_snapshot_alone(f.load()));  // not cut down to 100
  }
}

TEST(LoadReleaseCache, KeepsTheSizeLimit) {
  const std::string document = document_text("\"custom-1\":" + record_text("custom-1", 1));
  // The two sizes are the largest accepted file and one byte more.
  for (std::uint64_t size :
       {releases::MAX_RELEASE_CACHE_FILE_BYTES, releases::MAX_RELEASE_CACHE_FILE_BYTES + 1}) {
    SCOPED_TRACE(size);
    Cache f;
    // Spaces after the document are valid JSON, so both files have the same content and only their
    // size decides.
    f.write(FILE_NAME, document + std::string(size - document.size(), ' '));
    EXPECT_EQ(f.load().releases.contains("custom-1"),
              size == releases::MAX_RELEASE_CACHE_FILE_BYTES);
  }
  EXPECT_EQ(releases::MAX_RELEASE_CACHE_FILE_BYTES, 12'582'912u);
}

TEST(LoadReleaseCache, IgnoresAFileThatBreaksAnyRuleAsAWhole) {
  // This record is accepted as it stands, so each case below fails for the one thing it changes.
  const std::string good = record_text("custom-1", 1);
  // Changes the first occurrence in its own copy of the text. The searched text must be present:
  // otherwise find returns npos and std::string::replace throws, which keeps a case from passing
  // unchanged.
  auto replace = [&](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"version 2", document_text("\"custom-1\":" + good, 2)},
      {"version 0", document_text("\"custom-1\":" + good, 0)},
      {"no version", R"({"releases":{"custom-1":)" + good + "}}"},
      {"no checkedAt",
       document_text("\"custom-1\":" + replace(good, R"("checkedAt":1800000000000,)", ""))},
      {"a key twice", document_text("\"custom-1\":" +
                                    replace(good, R"("tag":"v1",)", R"("tag":"v1","tag":"v1",)"))},
      {"releaseId -1",
       document_text("\"custom-1\":" + replace(good, R"("releaseId":1,)", R"("releaseId":-1,)"))},
      {"releaseId 1.5",
       document_text("\"custom-1\":" + replace(good, R"("releaseId":1,)", R"("releaseId":1.5,)"))},
      {"name null",
       document_text("\"custom-1\":" + replace(good, R"("name":"")", R"("name":null)"))},
      {"gameId in other case",
       document_text("\"custom-1\":" + replace(good, R"("gameId")", R"("GameId")"))},
      {"eleven values",
       document_text(R"("custom-1":["custom-1",1,"v1","","","u","",1,[],false,1])")},
      {"text after the document", document_text("\"custom-1\":" + good) + " x"},
      {"a byte-order mark", "\xEF\xBB\xBF" + document_text("\"custom-1\":" + good)},
      {"bytes that are not UTF-8",
       document_text("\"custom-1\":" + replace(good, R"("name":"")", "\"name\":\"\xFF\""))},
      {"not JSON", "{"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cache f;
    f.write(FILE_NAME, c.text);
    EXPECT_TRUE(f.is_snapshot_alone(f.load()));
    EXPECT_EQ(f.read(FILE_NAME), c.text);  // left untouched
  }
  // A folder in the file's place cannot be read as a file, and that too leaves the snapshot alone
  // instead of failing the load.
  Cache folder;
  std::filesystem::create_directories(folder / FILE_NAME);
  EXPECT_TRUE(folder.is_snapshot_alone(folder.load()));
}

TEST(LoadReleaseCache, ReadsLenientFormsAndWritesThemBackWhole) {
  Cache f;
  std::string record = record_text("custom-1", 1);
  // 19 is the length of the text being replaced. The record thus loses its prerelease key and
  // gains an unknown one in a single step.
  record.replace(record.find(R"(,"prerelease":false)"), 19, R"(,"extra":{"a":[1,2]})");
  // custom-2 is written as an array of nine values that ends before prerelease, so both record
  // forms are read with that value left out.
  f.write(FILE_NAME, R"({"unknown":true,"version":1,"releases":{"custom-1":)" + record +
                         R"(,"custom-2":["custom-2",2,"v2","","","u","",3,[]]}})");
  auto cache = f.load();
  ASSERT_TRUE(cache.releases.contains("custom-1"));
  // Equality with the full record shows that the missing prerelease became false and the unknown
  // key had no effect.
  EXPECT_EQ(cache.releases.at("custom-1"), release("custom-1", 1));
  EXPECT_FALSE(cache.releases.at("custom-2").prerelease);

  // Storing an unrelated project rewrites the whole file, which is how the two lenient records
  // come to be written in full.
  ASSERT_TRUE(releases::store_release_info(cache, release("zelda64", 9)));
  const std::string written = f.read(FILE_NAME);
  EXPECT_EQ(written.find("unknown"), std::string::npos);
  EXPECT_EQ(written.find("extra"), std::string::npos);
  auto document = json::read_text<releases::ReleaseCacheDocument>(written);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->version, 1u);
  EXPECT_EQ(document->releases, cache.releases);
  auto value = json::parse(written);
  // The array record is now an object with a prerelease key of its own, although the source text
  // never gave that value.
  EXPECT_TRUE((*value)["releases"]["custom-2"]["prerelease"].is_boolean());
  EXPECT_EQ(*json::write(*value, json::Form::pretty), written);  // the store's pretty form
}

TEST(StoreReleaseInfo, ReplacesTheWholeRecordAndWritesEveryEntry) {
  Cache f;
  // Version 2 makes the file unusable, so custom-1 never enters the cache, and the store below
  // overwrites it with a version 1 document.
  f.write(FILE_NAME, document_text("\"custom-1\":" + record_text("custom-1", 1), 2));
  auto cache = f.load();  // the version-2 file is ignored
  ReleaseInfo newer = release("zelda64", 5);
  // With no assets in the new record, a merge of old and new fields would show up as leftover
  // snapshot assets.
  newer.assets.clear();
  ASSERT_TRUE(releases::store_release_info(cache, newer));
  EXPECT_EQ(cache.releases.at("zelda64"), newer);  // the snapshot's assets did not survive
  EXPECT_EQ(cache.releases.size(), 40u);
  auto document = json::read_text<releases::ReleaseCacheDocument>(f.read(FILE_NAME));
  ASSERT_TRUE(document);
  EXPECT_EQ(document->version, 1u);
  EXPECT_EQ(document->releases, cache.releases);
  EXPECT_EQ(f.load().releases, cache.releases);  // and the next start reads it back
}

// Lets every step through except the final move over the file.
class FailingReplace final : public test_support::ForwardingFileSystem {
 public:
  // Returning false without touching either path imitates a move that failed after the earlier
  // steps had succeeded.
  bool replace(const std::filesystem::path&, const std::filesystem::path&) override {
    return false;
  }
};

TEST(StoreReleaseInfo, AFailedSaveLeavesMemoryAndDiskUnchanged) {
  {
    Cache f;
    f.write(FILE_NAME, document_text("\"custom-1\":" + record_text("custom-1", 1)));
    auto cache = f.load();
    const auto before = cache.releases;
    const std::string file_before = f.read(FILE_NAME);
    FailingReplace fs;
    auto stored = releases::store_release_info(cache, release("zelda64", 5), fs);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), "Could not replace the local data file.");
    // The new record must not remain in memory after a failed save, or the running program would
    // show data that the next start does not have.
    EXPECT_EQ(cache.releases, before);
    EXPECT_EQ(f.read(FILE_NAME), file_before);
  }
  {
    // The data folder cannot be made: a file stands where a folder should be.
    Cache f;
    f.write("blocker", "x");
    // The load still succeeds on a path that cannot exist, and the cache keeps that path, so the
    // problem first appears when something is stored.
    auto cache = releases::load_release_cache(f / "blocker" / "data" / FILE_NAME);
    const auto before = cache.releases;
    auto stored = releases::store_release_info(cache, release("zelda64", 5));
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error(), "The local data folder is not writable.");
    EXPECT_EQ(cache.releases, before);
    EXPECT_EQ(f.read("blocker"), "x");
  }
}

TEST(LoadReleaseCacheDeathTest, AnUnreadableSnapshotStopsStartUp) {
  Cache f;
  // The record lacks its required keys. A broken cache file is survivable, but a broken built-in
  // snapshot ends the process. EXPECT_DEATH runs the call in a child process and matches the text
  // against its error output.
  EXPECT_DEATH(releases::load_release_cache(f / FILE_NAME, R"({"zelda64":{"gameId":"zelda64"}})"),
               "Invalid reviewed release snapshot: ");
}

}  // namespace
