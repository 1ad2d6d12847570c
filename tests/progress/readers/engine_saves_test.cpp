// Saves written the way the games' own engines write them, read with the
// series' reader and judged by the bundled registry's rules: each row is
// what a player holding that file has earned.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "progress/achievement_registry.hpp"
#include "progress/progress_rules.hpp"
#include "progress/readers/save_reader.hpp"
#include "save_reading.hpp"
#include "support/saves/engine_saves.hpp"

namespace {

using namespace save_reading;
using namespace test_support::saves;
using Ids = std::set<std::string>;

// The achievements of the series that the file's profiles satisfy, as the
// progress check decides them; or the reader's refusal.
Result<Ids> earned(const std::string& game_id, const std::string& file_name, const Bytes& bytes) {
  const json::Value& registry = progress::bundled_achievement_registry();
  const json::Value* series = progress::find_registry_series(registry, game_id);
  EXPECT_NE(series, nullptr) << game_id;
  // The reader comes from the series' adapter entry, not from the test row, so each row also
  // checks that the registry names a reader that understands the file.
  const json::Value& adapter = *progress::registry_member(*series, "adapter");
  const std::string reader_id = progress::registry_member(adapter, "id")->get<std::string>();
  // TRY returns early with the reader's failure, so a refused file never looks like one that
  // earned nothing.
  auto profiles = TRY(progress::read_save_progress(reader_id, bytes));
  // The name has to be applied before the filter, which judges each profile by its game. A shared
  // container named save_tr1_03.dat therefore counts for tomb-raider-i-trx and not for
  // tomb-raider-ii-trx.
  progress::take_game_from_save_name(profiles, reader_id, file_name);
  // Profiles of another game are dropped without a failure. A file that holds nothing else ends as
  // an empty set, as when opengoal_bank(2) is read for jak-and-daxter-opengoal.
  const auto kept = progress::filter_profiles_by_game_version(std::move(profiles), adapter);
  // A set, because several profiles in one file may satisfy the same rule and the id should count
  // once.
  Ids ids;
  for (const auto& achievement : *progress::registry_member(*series, "achievements")) {
    const json::Value& rule = *progress::registry_member(achievement, "rule");
    const std::string metric = progress::registry_member(rule, "metric")->get<std::string>();
    // One profile that satisfies the rule is enough; values from different profiles are not added
    // up. A profile without the metric is passed over, so a missing value means not earned, not an
    // error. The end test must stay in front of rule_holds, which reads through the iterator.
    for (const auto& profile : kept)
      if (const auto it = profile.find(metric);
          it != profile.end() && progress::rule_holds(rule, it->second))
        ids.insert(progress::registry_member(achievement, "id")->get<std::string>());
  }
  return ids;
}

// Copies the characters alone, with no terminating NUL, just as a text file on disk would hold
// them.
Bytes text(const std::string& json) {
  return Bytes(json.begin(), json.end());
}

// One row: a save as a player would have it and the exact set it earns. The image is built through
// a function so that plain builders and lambdas with arguments fit the same field, and so that it
// is made only when its row is reached.
struct EngineSave {
  const char* game_id;
  const char* file_name;
  std::function<Bytes()> build;
  Ids expected;
};

// Takes each file the whole way from raw bytes to achievement ids, so a change in a reader, in the
// filter or in a registry rule can break a row.
TEST(EngineSaves, EarnWhatTheirPlayersHaveDone) {
  // The expected sets are complete: an extra id fails a row just as a missing one does. With 9
  // passed, the first shared container earns auto-level-4 and auto-level-8 and nothing higher. An
  // empty set does not mean a damaged file; those rows pair a readable save with a series it does
  // not belong to, and the reader must accept it while the filter leaves nothing.
  const EngineSave saves[] = {
      {"zelda64",
       "mm.n64.us.1.0.bin",
       zelda64recomp_flash,
       {"auto-remains-0", "auto-remains-1", "auto-remains-2", "auto-ten-hearts"}},
      {"spaghettikart",
       "default.eep",
       spaghettikart_eeprom,
       {"auto-gold-0", "auto-mushroom-0", "auto-mushroom-1"}},
      {"starship",
       "default.sav",
       starship_eeprom_save,
       {"auto-clear-1", "auto-clear-5", "auto-medal-1", "auto-expert-medal"}},
      {"sonic-the-hedgehog-2-rsdkv4",
       "UData.bin",
       rsdkv4_udata,
       {"auto-native-count-1", "auto-native-count-4"}},
      {"sonic-cd-rsdkv3",
       "UData.bin",
       rsdkv3_udata,
       {"auto-native-0", "auto-native-2", "auto-native-5"}},
      {"sonic-mania-decompilation",
       "Achievements.bin",
       mania_achievements_file,
       {"auto-native-0", "auto-native-3", "auto-native-7"}},
      // Seven missions on Easy and ten with two on Hard: Easy counts.
      {"the-force-engine",
       "DARKPILO.CFG",
       tfe_dark_pilot,
       {"auto-mission-1", "auto-mission-3", "auto-mission-6", "auto-mission-10"}},
      {"doukutsu-rs",
       "Profile.dat",
       doukutsu_profile,
       {"auto-polar-star", "auto-life-20", "auto-bubbler"}},
      {"openrct2-pc", "highscores.dat", openrct2_highscores, {"auto-parks-1", "auto-parks-5"}},
      // The shared container: the file name says which game wrote it.
      {"tomb-raider-i-trx",
       "save_tr1_03.dat",
       [] { return trx_shared_save(1, 9, "Obelisk of Khamoon"); },
       {"auto-level-4", "auto-level-8"}},
      {"tomb-raider-ii-trx",
       "save_tr1_03.dat",
       [] { return trx_shared_save(1, 9, "Obelisk of Khamoon"); },
       {}},
      {"tomb-raider-ii-trx",
       "save_tr2_01.dat",
       [] { return trx_shared_save(2, 13, "Temple of Xian"); },
       {"auto-level-4", "auto-level-8", "auto-level-12"}},
      {"tomb-raider-iii-trx",
       "save_tr3_02.dat",
       [] { return trx_shared_save(3, 16, "Antarctica"); },
       {"auto-level-4", "auto-level-8", "auto-level-12", "auto-level-16"}},
      {"tomb-raider-iii-trx",
       "save_trla_02.dat",
       [] { return trx_shared_save(3, 5, "Reunion"); },
       {}},
      // The per-game containers name their game themselves.
      {"tomb-raider-i-trx",
       "save_tr1_00.dat",
       [] { return trx_per_game_save(1, 15, "Atlantis"); },
       {"auto-level-4", "auto-level-8", "auto-level-12", "auto-level-15"}},
      {"tomb-raider-i-trx",
       "save_tr2_00.dat",
       [] { return trx_per_game_save(2, 5, "Diving Area"); },
       {}},
      {"tomb-raider-ii-trx",
       "save_tr2_00.dat",
       [] { return trx_per_game_save(2, 5, "Diving Area"); },
       {"auto-level-4"}},
      {"rigelengine",
       "UserProfile_v2.rigel",
       rigelengine_profile,
       {"auto-episode-0-3", "auto-episode-0-7", "auto-episode-1-3"}},
      {"openmw",
       "Nerevar.omwsave",
       openmw_savegame,
       {"auto-level-2", "auto-level-5", "auto-level-10"}},
      {"openenroth",
       "harmondale.mm7",
       openenroth_save,
       {"auto-party-level-2", "auto-party-level-5", "auto-party-level-10", "auto-arcomage-5"}},
      {"jak-and-daxter-opengoal",
       "bank0.bin",
       [] { return opengoal_bank(1); },
       {"auto-cells-1", "auto-cells-20", "auto-cells-45", "auto-orbs-500", "auto-flies-28"}},
      {"jak-ii-opengoal",
       "bank0.bin",
       [] { return opengoal_bank(2); },
       {"auto-completion-10", "auto-completion-25"}},
      {"jak-3-opengoal",
       "bank0.bin",
       [] { return opengoal_bank(3); },
       {"auto-completion-10", "auto-completion-25", "auto-completion-50"}},
      {"jak-and-daxter-opengoal", "bank0.bin", [] { return opengoal_bank(2); }, {}},
      {"paperboat",
       "file1.json",
       [] { return text(paperboat_file()); },
       {"auto-spirits-1", "auto-level-5", "auto-level-10"}},
      {"shipwright",
       "file1.sav",
       [] { return text(shipwright_file()); },
       {"auto-kokiri-kit", "auto-forest-stone", "auto-master-sword", "auto-spiritual-stones"}},
      {"daggerfall-unity",
       "SaveData.txt",
       [] { return text(daggerfall_savedata()); },
       {"auto-level-2", "auto-level-5", "auto-level-10"}},
      {"2-ship-2-harkinian",
       "file1.json",
       [] { return text(twoship_file()); },
       {"auto-remains-0", "auto-remains-1", "auto-ten-hearts"}},
      {"ghostship",
       "save_0.json",
       [] { return text(ghostship_file()); },
       {"auto-stars-1", "auto-stars-8", "auto-stars-30"}},
  };
  for (const auto& save : saves) {
    const auto ids = earned(save.game_id, save.file_name, save.build());
    // This has to be an ASSERT because the next line dereferences ids. The streamed text, with its
    // call to error(), is evaluated only on failure.
    ASSERT_TRUE(ids.has_value()) << save.game_id << " " << save.file_name << ": " << ids.error();
    // A wrong set is reported without ending the loop, so one run shows every differing row up to
    // the first refused file.
    EXPECT_EQ(*ids, save.expected) << save.game_id << " " << save.file_name;
  }
}

}  // namespace
