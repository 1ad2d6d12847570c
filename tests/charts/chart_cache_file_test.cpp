/*
 * Tests a file that keeps recent charts for use offline, through its load, save and read
 * functions. Saving puts a reply at the front of the stored list, replacing an entry with the same
 * snapshot id, and drops entries from the end until both the entry limit and the size limit hold.
 * Loading discards entries that fail their checks and treats an unusable file as empty. Reading
 * answers by kind and period, ordered by day instead of by position in the file. The tests write
 * either through save or straight to disk, depending on whether they need contents that save would
 * not produce.
 */
#include "charts/chart_cache_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_store.hpp"
#include "json/key_order.hpp"
#include "json/writer.hpp"
#include "support/blocked_save.hpp"
#include "support/chart_documents.hpp"
#include "support/core_fixtures.hpp"

namespace {

using charts::Cache;
using charts::Saved;
using test_support::chart_reply;
using test_support::chart_snapshot_id;

constexpr std::string_view NO_SAVED =
    "No saved copy of this chart is available. Connect to the internet to load it first.";

// Sorts the keys before the entry is made, matching the sorted form in which documents come back
// from the cache. The reply has to be one that make_saved accepts, since value() is taken
// unchecked.
Saved entry(const json::Value& reply) {
  return charts::make_saved(json::with_sorted_keys(reply)).value();
}

// The snapshot ids of the entries, in order, by their number.
std::vector<std::string> ids(const Cache& cache) {
  std::vector<std::string> out;
  for (const auto& saved : cache.documents)
    out.push_back(saved.document["snapshot"]["id"].get<std::string>());
  return out;
}

std::vector<std::string> numbered(std::initializer_list<unsigned> numbers) {
  std::vector<std::string> out;
  for (unsigned n : numbers) out.push_back(chart_snapshot_id(n));
  return out;
}

// A reply whose pretty text in the file is about `bytes` long.
json::Value padded_reply(unsigned snapshot, std::size_t bytes) {
  json::Value reply = chart_reply(snapshot);
  // Each letter takes one byte in JSON, so the text grows by exactly this amount, a property the
  // read-limit test relies on.
  reply["padding"] = std::string(bytes, 'p');
  return reply;
}

class ChartCacheFile : public ::testing::Test {
 protected:
  // Goes round save on purpose, so a test can store too many entries or damaged ones and see what
  // load makes of them.
  void write_entries(std::vector<Saved> entries) const {
    Cache cache{std::move(entries)};
    folder.write(charts::CHART_CACHE_FILE, json::write_text(cache, json::Form::pretty).value());
  }
  Cache load() const { return charts::load_chart_cache(path); }
  Status save(const json::Value& reply) const { return charts::save_chart_to_cache(path, reply); }
  // The default kind and period match those of a reply from chart_reply, so most tests need to
  // name only the action.
  Result<json::Value> read(std::string_view action,
                           std::optional<std::string> snapshot = std::nullopt,
                           std::string_view kind = "interest",
                           std::string_view period = "7d") const {
    return charts::read_chart_from_cache(path, action, kind, period, snapshot);
  }
  std::string history_days() const {
    std::string days;
    // Kept in a named value because the loop walks a part of it. Looping over a part of the
    // temporary result could leave the loop with a destroyed object.
    const json::Value history = read("history").value();
    for (const auto& item : history["items"])
      days += (days.empty() ? "" : " ") + item["day"].get<std::string>();
    return days;
  }

  test_support::DataFolderFixture folder;
  // Built from folder, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path path = folder / charts::CHART_CACHE_FILE;
};

// With nothing saved, a history request still succeeds with an empty list, while a document
// request fails with a message for the user.
TEST_F(ChartCacheFile, NoFileIsAnEmptyCache) {
  EXPECT_TRUE(load().documents.empty());
  EXPECT_EQ(json::write(read("history").value(), json::Form::compact).value(),
            R"({"items":[],"transport":{"mode":"cached"}})");
  EXPECT_EQ(read("document").error(), NO_SAVED);
  EXPECT_EQ(read("document", chart_snapshot_id(1)).error(), NO_SAVED);
}

TEST_F(ChartCacheFile, UnreadableFilesAreEmptyAndTheNextSaveReplacesThem) {
  // Covers text that is no JSON, a missing list, an incomplete entry, a list of the wrong type and
  // an empty file.
  const std::vector<std::string> broken = {"not json", "{}", R"({"documents":[{"hash":"x"}]})",
                                           R"({"documents":7})", ""};
  for (const auto& text : broken) {
    SCOPED_TRACE(text);
    folder.write(charts::CHART_CACHE_FILE, text);
    EXPECT_TRUE(load().documents.empty());
    // The save has to succeed on top of the broken text, so damage never blocks the cache for
    // good.
    ASSERT_TRUE(save(chart_reply(1)));
    EXPECT_EQ(ids(load()), numbered({1}));
  }
  folder.write(charts::CHART_CACHE_FILE, R"({"documents":[]})");
  EXPECT_TRUE(load().documents.empty());
}

TEST_F(ChartCacheFile, TheReadLimitIsFourMillionBytes) {
  Cache cache{{entry(padded_reply(1, 0))}};
  // Size of the file with empty padding. Padding with the limit minus this size then lands exactly
  // on the limit.
  const std::size_t bare = charts::cache_file_text(cache).value().size();
  cache = Cache{{entry(padded_reply(1, charts::MAX_CHART_CACHE_FILE_BYTES - bare))}};
  const std::string text = charts::cache_file_text(cache).value();
  ASSERT_EQ(text.size(), 4'000'000u);

  folder.write(charts::CHART_CACHE_FILE, text);
  EXPECT_EQ(ids(load()), numbered({1}));
  // The extra blank leaves the JSON valid, so size alone can be the reason for the refusal.
  folder.write(charts::CHART_CACHE_FILE, text + " ");  // still JSON, one byte over
  EXPECT_TRUE(load().documents.empty());
  // The oversized file counts as empty, so chart 1 is not carried over into the new one.
  ASSERT_TRUE(save(chart_reply(2)));
  EXPECT_EQ(ids(load()), numbered({2}));
}

TEST_F(ChartCacheFile, OnlyTheFirstTwelveValidEntriesCount) {
  std::vector<Saved> entries;
  for (unsigned n = 1; n <= 15; ++n) entries.push_back(entry(chart_reply(n)));
  write_entries(entries);
  EXPECT_EQ(ids(load()), numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

  // The save starts from the twelve entries that load accepts, puts 16 in front and drops 12 from
  // the end. Entries 13 to 15 were already lost on loading.
  ASSERT_TRUE(save(chart_reply(16)));
  EXPECT_EQ(ids(load()), numbered({16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  // Parses the file directly, because load would hide a surplus entry by cutting the list to
  // twelve itself.
  const auto file = json::read_text<Cache>(folder.read(charts::CHART_CACHE_FILE));
  EXPECT_EQ(file->documents.size(), 12u) << "the 13th drops the last";
}

TEST_F(ChartCacheFile, EntriesThatFailTheirChecksAreDropped) {
  Saved tampered = entry(chart_reply(2));
  // Changed after the hash was computed, so the document no longer matches it.
  tampered.document["document"]["rows"][0]["interest"] = 8;
  Saved upper = entry(chart_reply(3));
  // The same digits in capitals are refused, so the hash comparison is case-sensitive. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  for (auto& c : upper.hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The kind is changed in both places and before the hash is made, so the entry is consistent and
  // fails only because of the kind itself.
  json::Value foreign = chart_reply(4);
  foreign["snapshot"]["kind"] = "trending";
  foreign["document"]["kind"] = "trending";
  json::Value unavailable = chart_reply(5);
  unavailable["available"] = false;
  json::Value no_period = chart_reply(6);
  no_period["snapshot"].erase("period");
  write_entries({entry(chart_reply(1)), tampered, upper, entry(foreign), entry(unavailable),
                 entry(no_period), entry(chart_reply(7, "2024-05-03", "releases", "all"))});

  EXPECT_EQ(ids(load()), numbered({1, 7}));
  EXPECT_EQ(history_days(), "2024-05-03") << "other selections never answer";
  EXPECT_EQ(read("document", std::nullopt, "releases", "all").value()["snapshot"]["id"],
            chart_snapshot_id(7));
  // Chart 7 is stored, but under releases and all. A snapshot id does not override the requested
  // kind and period.
  EXPECT_EQ(read("document", chart_snapshot_id(7)).error(), NO_SAVED);
}

TEST_F(ChartCacheFile, SavingTheSameSnapshotMovesItToTheFront) {
  ASSERT_TRUE(save(chart_reply(1, "2024-05-01")));
  ASSERT_TRUE(save(chart_reply(2, "2024-05-02")));
  json::Value again = chart_reply(1, "2024-05-01");
  // Different content under the same id shows that the newer copy replaces the old one, rather
  // than the old one being moved.
  again["document"]["rows"][0]["interest"] = 99;
  ASSERT_TRUE(save(again));

  const Cache cache = load();
  EXPECT_EQ(ids(cache), numbered({1, 2}));
  EXPECT_EQ(cache.documents[0].document["document"]["rows"][0]["interest"], 99);
}

TEST_F(ChartCacheFile, AnswersGoByDayNewestFirstAndLaterSavesWinTies) {
  ASSERT_TRUE(save(chart_reply(1, "2024-05-01")));
  ASSERT_TRUE(save(chart_reply(3, "2024-05-03")));
  // Saved last but dated in the middle, so the order by day differs from the order in the file.
  ASSERT_TRUE(save(chart_reply(2, "2024-05-02")));
  EXPECT_EQ(history_days(), "2024-05-03 2024-05-02 2024-05-01");
  EXPECT_EQ(read("document").value()["snapshot"]["id"], chart_snapshot_id(3));
  EXPECT_EQ(read("document", chart_snapshot_id(1)).value()["snapshot"]["id"], chart_snapshot_id(1));

  // Same day as chart 3. The later save stands nearer the front of the file and so wins the tie.
  ASSERT_TRUE(save(chart_reply(4, "2024-05-03")));
  EXPECT_EQ(read("document").value()["snapshot"]["id"], chart_snapshot_id(4));
  const json::Value history = read("history", chart_snapshot_id(1)).value();
  EXPECT_EQ(history["items"].size(), 4u) << "a snapshot id plays no part in the history";
  EXPECT_EQ(json::write(history["items"][0], json::Form::compact).value(),
            R"({"day":"2024-05-03","id":")" + chart_snapshot_id(4) +
                R"(","publishedAt":"2024-05-03T00:05:00Z"})");

  const json::Value cached = read("document", chart_snapshot_id(2)).value();
  json::Value expected = json::with_sorted_keys(chart_reply(2, "2024-05-02"));
  // The answer is the stored reply plus this one marker. The keys are sorted again below because
  // the marker is added after the first sort.
  expected["transport"] = {{"mode", "cached"}};
  EXPECT_EQ(json::write(cached, json::Form::compact).value(),
            json::write(json::with_sorted_keys(expected), json::Form::compact).value());
}

TEST(ChartCacheOrder, EntriesWithoutADayTextSortLast) {
  std::vector<Saved> entries;
  for (const char* day : {"", "2024-05-01", "2024-05-03"}) {
    json::Value reply = chart_reply(static_cast<unsigned>(entries.size()), day);
    // A number in place of text. Read as a date it would be the newest of all, yet the entry goes
    // to the end.
    if (*day == '\0') reply["snapshot"]["day"] = 20240510;
    entries.push_back(entry(reply));
  }
  entries.push_back(entry(chart_reply(9, "2024-05-01")));
  charts::sort_charts_by_day(entries);
  std::vector<std::string> order;
  for (const auto& saved : entries)
    order.push_back(saved.document["snapshot"]["id"].get<std::string>());
  // Charts 1 and 9 share a day and keep their original order, so the sort is stable, which the tie
  // rule for later saves depends on.
  EXPECT_EQ(order, numbered({2, 1, 9, 0}));
}

TEST_F(ChartCacheFile, TheFileStaysWithinFourMillionBytes) {
  ASSERT_TRUE(save(padded_reply(1, 1'000'000)));
  ASSERT_TRUE(save(padded_reply(2, 1'000'000)));
  // All three would come to about 4.5 million bytes. Dropping chart 1, the last in the list,
  // leaves about 3.5 million, which fits.
  ASSERT_TRUE(save(padded_reply(3, 2'500'000)));
  EXPECT_EQ(ids(load()), numbered({3, 2}));

  const std::string before = folder.read(charts::CHART_CACHE_FILE);
  // Too large even with the other entries gone, so the save is refused, and it must not have
  // emptied the file to make room.
  EXPECT_EQ(save(padded_reply(4, 4'000'000)).error(), "This chart is too large to save offline.");
  EXPECT_EQ(folder.read(charts::CHART_CACHE_FILE), before);
}

TEST_F(ChartCacheFile, AFileThatCannotBeWrittenKeepsItsContent) {
  ASSERT_TRUE(save(chart_reply(1)));
  const std::string before = folder.read(charts::CHART_CACHE_FILE);
  // Blocked only after the first save, which has to succeed so that there is content to preserve.
  test_support::block_saves_of(path);
  EXPECT_EQ(save(chart_reply(2)).error(), test_support::blocked_save_text(path));
  EXPECT_EQ(folder.read(charts::CHART_CACHE_FILE), before);
}

}  // namespace
