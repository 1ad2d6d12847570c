// The readers and the achievement registry must agree on every metric name:
// the samples of each row of save_readers.def, read with its id, yield every
// metric the row lists, and `gameVersion` where a series' adapter has one.
// Rows, ids and metrics all come from the table, so a new row is checked here
// as soon as it has its samples.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "progress/achievement_registry.hpp"
#include "progress/readers/json_fields.hpp"
#include "progress/readers/save_formats.hpp"
#include "progress/readers/save_reader_metrics.hpp"
#include "save_reading.hpp"
#include "support/saves/reader_samples.hpp"

namespace {

using namespace save_reading;

const std::map<std::string, std::vector<Bytes>>& samples() {
  static const auto all = test_support::saves::reader_samples();
  return all;
}

// The metric names of the profiles the reader's samples give, of those kept
// for the game version (0: all).
std::set<std::string> metrics_read(const std::string& reader_id, std::uint64_t game_version) {
  std::set<std::string> names;
  const auto found = samples().find(reader_id);
  EXPECT_NE(found, samples().end()) << reader_id << " has no samples";
  if (found == samples().end()) return names;
  for (const auto& sample : found->second) {
    const auto result = read(reader_id, sample);
    EXPECT_TRUE(result.has_value()) << reader_id << ": " << (result ? "" : result.error());
    for (const auto& profile : profiles_of(result)) {
      const auto version = profile.find("gameVersion");
      if (game_version != 0 && (version == profile.end() || version->second != game_version))
        continue;
      for (const auto& [name, value] : profile) names.insert(name);
    }
  }
  return names;
}

TEST(SaveReaderMetrics, EachReaderYieldsTheMetricsOfItsRow) {
  ASSERT_FALSE(progress::save_formats().empty());
  for (const auto& format : progress::save_formats()) {
    const std::string id(format.id);
    const auto listed = progress::save_reader_metrics().find(id);
    ASSERT_NE(listed, progress::save_reader_metrics().end()) << id;
    const auto read_names = metrics_read(id, 0);
    for (const auto& metric : listed->second)
      EXPECT_TRUE(read_names.contains(metric)) << id << " lacks " << metric;
  }
  for (std::uint64_t game = 1; game <= 3; ++game) {
    EXPECT_EQ(metrics_read("trx-bson", game), (std::set<std::string>{"gameVersion", "level"}));
    std::set<std::string> bank{"completionBasisPoints", "gameVersion"};
    if (game == 1) bank.insert({"orbs", "powerCells", "scoutFlies"});
    EXPECT_EQ(metrics_read("opengoal-bank", game), bank);
  }
}

TEST(SaveReaderMetrics, AgreeWithTheBundledRegistry) {
  const json::Value& registry = progress::bundled_achievement_registry();
  const json::Value* series = progress::find_member(registry, "series");
  if (series == nullptr || !series->is_array() || series->empty())
    GTEST_SKIP() << "the bundled registry lists no series yet";
  // Every row serves a game, and every adapter reads with a row.
  std::set<std::string> rows, adapted;
  for (const auto& format : progress::save_formats()) rows.emplace(format.id);
  for (const auto& entry : *series) {
    const json::Value* adapter = progress::find_member(entry, "adapter");
    if (adapter == nullptr || !adapter->is_object()) continue;
    const json::Value* id = progress::find_member(*adapter, "id");
    ASSERT_TRUE(id != nullptr && id->is_string());
    const json::Value* version = progress::find_member(*adapter, "gameVersion");
    const std::uint64_t game_version =
        version && version->is_number_unsigned() ? version->get<std::uint64_t>() : 0;
    const std::string reader_id = id->get<std::string>();
    adapted.insert(reader_id);
    const auto names = metrics_read(reader_id, game_version);
    if (game_version != 0) {
      EXPECT_TRUE(names.contains("gameVersion")) << reader_id;
    }
    const json::Value* achievements = progress::find_member(entry, "achievements");
    ASSERT_TRUE(achievements != nullptr && achievements->is_array());
    for (const auto& achievement : *achievements) {
      const json::Value* metric = progress::find_json_pointer(achievement, "/rule/metric");
      ASSERT_TRUE(metric != nullptr && metric->is_string());
      EXPECT_TRUE(names.contains(metric->get<std::string>()))
          << progress::find_member(entry, "gameId")->dump() << ": " << reader_id << " lacks "
          << metric->get<std::string>();
    }
  }
  EXPECT_EQ(adapted, rows);
}

// A default save folder sits in its reader's row: the game it names must
// read its saves with that reader, or the folder would be searched for saves
// of another format.
TEST(SaveFormats, EachDefaultFolderBelongsToAGameOfItsReader) {
  const json::Value* series =
      progress::find_member(progress::bundled_achievement_registry(), "series");
  ASSERT_TRUE(series != nullptr && series->is_array());
  std::map<std::string, std::string> reader_of_game;
  for (const auto& entry : *series) {
    const json::Value* id = progress::find_json_pointer(entry, "/adapter/id");
    if (id != nullptr && id->is_string())
      reader_of_game[progress::find_member(entry, "gameId")->get<std::string>()] =
          id->get<std::string>();
  }
  std::size_t folders = 0;
  for (const auto& format : progress::save_formats()) {
    EXPECT_NE(format.binary == nullptr, format.json == nullptr) << format.id;
    for (const auto& folder : format.folders) {
      ++folders;
      EXPECT_EQ(reader_of_game[std::string(folder.game_id)], format.id) << folder.game_id;
    }
  }
  EXPECT_GT(folders, 0u);  // the rows' folders were there to check
}

}  // namespace
