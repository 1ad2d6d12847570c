// The readers and the achievement registry must agree on every metric name:
// each builder's valid file, read with a series' reader id, yields every
// metric the series' rules name, and `gameVersion` where the adapter has one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

#include "progress/achievement_registry.hpp"
#include "progress/readers/json_fields.hpp"
#include "progress/readers/save_formats.hpp"
#include "save_reading.hpp"
#include "support/saves/bson_writer.hpp"
#include "support/saves/fixed_saves.hpp"
#include "support/saves/messagepack_writer.hpp"
#include "support/saves/port_saves.hpp"

namespace {

using namespace save_reading;
using namespace test_support::saves;

// A valid file of each reader, for the adapter's game version (0: none).
Bytes valid_file(std::string_view reader_id, std::uint64_t game_version) {
  const std::map<std::string_view, std::function<Bytes()>> files = {
      {"2ship-json",
       [] {
         return bytes_of(
             R"({"version":6,"owlSave":{"save":{"saveInfo":{"playerData":{"newf":[90,69,76,68,65,51],)"
             R"("healthCapacity":48},"inventory":{"questItems":7}}}}})");
       }},
      {"mm-flash", [] { return mm_flash_image(); }},
      {"dfu-json",
       [] {
         return bytes_of(R"({"header":{"description":"Daggerfall Unity Save Game v1"},)"
                         R"("playerData":{"playerEntity":{"name":"C","level":20}}})");
       }},
      {"ghost-json", [] { return bytes_of(R"({"version":2,"flags":0,"courseStars":{"BOB":3}})"); }},
      {"openmw-esm", [] { return openmw_save(); }},
      {"openrct2-scores", [] { return openrct2_scores(); }},
      {"paperboat-json",
       [] {
         return bytes_of(R"({"magicString":"Mario Story 006","saveSlot":1,"majorVersion":1,)"
                         R"("player":{"level":14},"summary":{"spiritsRescued":3}})");
       }},
      {"rigel-msgpack",
       [] {
         return rigel_profile({RigelSlot{0, 1}, RigelSlot{1, 2}, RigelSlot{2, 3}, RigelSlot{3, 4}});
       }},
      {"soh-json",
       [] {
         return bytes_of(
             R"({"version":1,"sections":{"base":{"version":4,"data":{"healthCapacity":48,)"
             R"("inventory":{"equipment":7,"questItems":9,"gsTokens":100}}}}})");
       }},
      {"rsdk-udata",
       [] {
         return u32_record({100, 50}, 768);
       }},
      {"mania-achievements",
       [] {
         return u32_record({1, 0, 1}, 1'024);
       }},
      {"kart-eeprom", [] { return kart_eeprom(); }},
      {"starship-eeprom", [] { return starship_eeprom(); }},
      {"darkforces-pilot", [] { return darkforces_pilot(); }},
      {"cavestory-profile",
       [] {
         return cavestory_profile(50, {{2, 0}, {3, 0}, {7, 0}, {13, 0}});
       }},
      {"mm7-lod", [] { return mm7_save(); }},
  };
  if (reader_id == "trx-bson") {
    TrxSave save;
    save.document = trx_document(static_cast<std::int32_t>(game_version)).bytes();
    return save.bytes();
  }
  if (reader_id == "opengoal-bank") return opengoal_bank({.game = static_cast<int>(game_version)});
  const auto found = files.find(reader_id);
  return found == files.end() ? Bytes{} : found->second();
}

// The metric names of the profiles kept for the game version (0: all).
std::set<std::string> metrics_read(std::string_view reader_id, std::uint64_t game_version) {
  const auto result = read(reader_id, valid_file(reader_id, game_version));
  EXPECT_TRUE(result.has_value()) << reader_id << ": " << (result ? "" : result.error());
  std::set<std::string> names;
  for (const auto& profile : profiles_of(result)) {
    const auto version = profile.find("gameVersion");
    if (game_version != 0 && (version == profile.end() || version->second != game_version))
      continue;
    for (const auto& [name, value] : profile) names.insert(name);
  }
  return names;
}

TEST(SaveReaderMetrics, EachReaderYieldsTheMetricsItsRulesRead) {
  // Reader id → the metrics the registry's rules read from it.
  const std::map<std::string, std::set<std::string>> rule_metrics = {
      {"2ship-json", {"questItems", "healthCapacity"}},
      {"mm-flash", {"questItems", "healthCapacity"}},
      {"dfu-json", {"level"}},
      {"ghost-json", {"stars"}},
      {"openmw-esm", {"level"}},
      {"openrct2-scores", {"scenarios"}},
      {"paperboat-json", {"spirits", "level"}},
      {"rigel-msgpack", {"episode0Level", "episode1Level", "episode2Level", "episode3Level"}},
      {"soh-json", {"equipment", "questItems", "skulltulas"}},
      {"rsdk-udata",
       {"native0", "native1", "native2", "native3", "native4", "native5", "native6", "native7",
        "native8", "native9", "native10", "native11", "nativeCount"}},
      {"mania-achievements",
       {"native0", "native1", "native2", "native3", "native4", "native5", "native6", "native7",
        "native8", "native9", "native10", "native11", "native12", "native13", "native14",
        "native15", "native16", "native17"}},
      {"kart-eeprom",
       {"cc0golds", "cc1golds", "cc2golds", "cc3golds", "cc0cup0", "cc1cup0", "cc2cup0", "golds"}},
      {"starship-eeprom", {"clears", "medals", "expertMedals"}},
      {"darkforces-pilot",
       {"mission1", "mission3", "mission6", "mission10", "mission14", "completed"}},
      {"cavestory-profile", {"weapon2", "weapon3", "weapon7", "weapon13", "maxLife"}},
      {"mm7-lod", {"partyLevel", "arcomageTaverns", "gold"}},
  };
  for (const auto& [id, wanted] : rule_metrics) {
    const auto read_names = metrics_read(id, 0);
    for (const auto& metric : wanted)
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
  std::size_t adapters = 0;
  for (const auto& entry : *series) {
    const json::Value* adapter = progress::find_member(entry, "adapter");
    if (adapter == nullptr || !adapter->is_object()) continue;
    ++adapters;
    const json::Value* id = progress::find_member(*adapter, "id");
    ASSERT_TRUE(id != nullptr && id->is_string());
    const json::Value* version = progress::find_member(*adapter, "gameVersion");
    const std::uint64_t game_version =
        version && version->is_number_unsigned() ? version->get<std::uint64_t>() : 0;
    const std::string reader_id = id->get<std::string>();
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
  EXPECT_EQ(adapters, 24u);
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
  EXPECT_EQ(folders, 10u);
}

}  // namespace
