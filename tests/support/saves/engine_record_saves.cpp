#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "support/saves/engine_saves.hpp"

namespace test_support::saves {

namespace {

// RSDKv3 and RSDKv4: 0x40 achievements, then 0x80 leaderboard scores.
constexpr std::size_t RSDK_ACHIEVEMENTS = 0x40;
constexpr std::size_t RSDK_LEADERBOARDS = 0x80;

Bytes rsdk_userdata(const std::array<std::uint32_t, RSDK_ACHIEVEMENTS>& status,
                    std::uint32_t first_score) {
  Bytes file;
  for (const std::uint32_t s : status) append_le(file, s, 4);
  for (std::size_t l = 0; l < RSDK_LEADERBOARDS; ++l)
    append_le(file, l < 16 ? first_score + 731 * l : 0, 4);  // times in centiseconds
  return file;
}

// The Force Engine's LevelSaveData: the agent, then per mission its
// inventory (32 bytes) and ammunition (10 signed words), and a pad word.
constexpr std::size_t TFE_AGENT_BYTES = 55;
constexpr std::size_t TFE_RECORD_BYTES = 1'067;
constexpr std::size_t TFE_INVENTORY = TFE_AGENT_BYTES;
constexpr std::size_t TFE_AMMO = TFE_INVENTORY + 448;

struct TfeAgent {
  std::string_view name;
  std::uint8_t difficulty;
  // Missions won, in order, with the difficulty each was won at.
  std::vector<std::uint8_t> won;
};

void put_tfe_agent(Bytes& file, std::size_t id, const TfeAgent& agent) {
  const std::size_t at = 5 + id * TFE_RECORD_BYTES;
  // agent_createNewAgent: mission 1 selected and next, the starting kit.
  put_text(file, at, agent.name);
  std::int32_t next = 1;
  for (std::size_t m = 0; m < agent.won.size(); ++m) {
    // agent_saveLevelCompletion, then agent_levelComplete raising nextMission
    // past the mission won, and agent_saveInventory for the next one.
    file[at + 41 + m] = agent.won[m];
    next = static_cast<std::int32_t>(m) + 2;
    const std::size_t level = m + 1;
    if (level >= 14) continue;                         // no inventory is kept past the last mission
    file[at + TFE_INVENTORY + level * 32 + 0] = 0xFF;  // Bryar pistol
    file[at + TFE_INVENTORY + level * 32 + 1] = level >= 2 ? 0xFF : 0;  // E-11 rifle
    file[at + TFE_INVENTORY + level * 32 + 31] = 3;                     // lives
    put_le(file, at + TFE_AMMO + level * 40 + 0, 100, 4);               // energy
    put_le(file, at + TFE_AMMO + level * 40 + 28, 100, 4);              // shields
    put_le(file, at + TFE_AMMO + level * 40 + 32, 100, 4);              // health
  }
  put_le(file, at + 32, static_cast<std::uint32_t>(next), 4);  // selectedMission
  put_le(file, at + 36, static_cast<std::uint32_t>(next), 4);  // nextMission
  file[at + 40] = agent.difficulty;
  file[at + TFE_INVENTORY + 0] = 0xFF;
  file[at + TFE_INVENTORY + 31] = 3;
  put_le(file, at + TFE_AMMO + 0, 100, 4);
}

void put_c_string(Bytes& out, std::string_view text) {
  append_text(out, text);
  out.push_back(0);
}

}  // namespace

Bytes rsdkv4_udata() {
  // Follows RSDKv4-Decompilation's RSDKv4/Userdata.cpp, WriteUserdata: each
  // achievement's status (a percentage, 100 when earned), then each
  // leaderboard's score, as 32-bit words. Sonic 2: five earned, two begun.
  std::array<std::uint32_t, RSDK_ACHIEVEMENTS> status{};
  for (std::size_t a : {0u, 1u, 3u, 6u, 9u}) status[a] = 100;
  status[4] = 40;
  status[10] = 75;
  return rsdk_userdata(status, 4'512);
}

Bytes rsdkv3_udata() {
  // Follows RSDKv3-Decompilation's RSDKv3/Userdata.cpp, WriteUserdata (the
  // same record as RSDKv4's). Sonic CD: three earned, one half way.
  std::array<std::uint32_t, RSDK_ACHIEVEMENTS> status{};
  for (std::size_t a : {0u, 2u, 5u}) status[a] = 100;
  status[1] = 50;
  return rsdk_userdata(status, 6'020);
}

Bytes mania_achievements_file() {
  // Follows RSDKv5-Decompilation's RSDK/User/Dummy/DummyAchievements.cpp,
  // TryUnlockAchievement, which marks the achievement and calls
  // SaveUserData: Achievements.bin is one 32-bit word per slot of a 0x100
  // table, 1 when achieved, the table's unused rest 0.
  Bytes file;
  for (std::size_t i = 0; i < 0x100; ++i) append_le(file, i == 0 || i == 3 || i == 7 ? 1 : 0, 4);
  return file;
}

Bytes tfe_dark_pilot() {
  // Follows TheForceEngine's TFE_DarkForces/agent.cpp: createDarkPilotConfig
  // (the "PCF" header, version 0x12, 14 cleared LevelSaveData records),
  // agent_createNewAgent, and for each mission won agent_saveLevelCompletion
  // (the byte is the difficulty: Easy 0, Medium 1, Hard 2), agent_levelComplete
  // (nextMission = selectedMission + 1) and agent_saveInventory.
  Bytes file(5 + 14 * TFE_RECORD_BYTES, 0);
  put_text(file, 0, "PCF");
  file[3] = 0x12;
  file[4] = 14;
  put_tfe_agent(file, 0, {"KYLE", 0, {0, 0, 0, 0, 0, 0, 0}});          // seven on Easy
  put_tfe_agent(file, 1, {"JAN", 0, {2, 2, 0, 0, 0, 0, 0, 0, 0, 0}});  // two Hard, then Easy
  return file;
}

Bytes doukutsu_profile() {
  // Follows doukutsu-rs's src/game/profile.rs, GameProfile::write_save:
  // "Do041220", the map, song, position and direction, max life, stars,
  // life, the weapons (id, level, exp, max ammo, ammo), items, teleporter
  // slots, 0x80 map-flag bytes, "FLAG" and 1000 flag bytes, then the
  // Cave Story+ word, the time stamp and the difficulty.
  Bytes file;
  append_text(file, "Do041220");
  append_le(file, 40, 4);       // current map: Sand Zone
  append_le(file, 11, 4);       // current song
  append_le(file, 0x4A000, 4);  // position x
  append_le(file, 0x12000, 4);  // position y
  append_le(file, 2, 4);        // direction: right
  append_le(file, 23, 2);       // max life
  append_le(file, 0, 2);        // stars
  append_le(file, 21, 2);       // life
  append_le(file, 0, 2);
  append_le(file, 1, 4);     // current weapon
  append_le(file, 0, 4);     // current item
  append_le(file, 0x21, 4);  // equipment: Map System, Arms Barrier
  append_le(file, 0, 4);     // control mode
  append_le(file, 0, 4);     // counter
  const std::array<std::array<std::uint32_t, 5>, 8> weapons = {{
      {2, 2, 10, 0, 0},  // Polar Star, level 2
      {5, 1, 0, 10, 7},  // Missile Launcher
      {7, 3, 30, 0, 0},  // Bubbler, level 3
  }};
  for (const auto& w : weapons)
    for (const std::uint32_t field : w) append_le(file, field, 4);
  for (std::size_t i = 0; i < 32; ++i) append_le(file, i < 4 ? 2 + i : 0, 4);  // items
  for (std::size_t i = 0; i < 8; ++i) {
    append_le(file, i < 2 ? i + 1 : 0, 4);
    append_le(file, i < 2 ? 1000 + 100 * i : 0, 4);
  }
  file.resize(file.size() + 0x80, 0);
  append_be(file, 0x464C'4147, 4);  // "FLAG"
  Bytes flags(1000, 0);
  flags[0] = 0xFF;
  flags[57] = 0x1C;
  file.insert(file.end(), flags.begin(), flags.end());
  append_le(file, 0, 4);
  append_le(file, 1'765'000'000, 8);  // time stamp
  file.push_back(0);                  // difficulty: normal
  return file;
}

Bytes openrct2_highscores() {
  // Follows OpenRCT2's src/openrct2/scenario/ScenarioRepository.cpp,
  // ScenarioRepository::SaveHighscores: the file version (2) and the count,
  // then per scenario its file name and the winner's name as NUL-ended
  // texts, the company value (money64) and the time stamp (datetime64).
  Bytes file;
  append_le(file, 2, 4);
  const std::pair<std::string_view, std::string_view> won[] = {
      {"Forest Frontiers.SC6", "Ann"}, {"Dynamite Dunes.SC6", "Ann"},   {"Leafy Lake.SC6", "Ann"},
      {"Diamond Heights.SC6", ""},     {"Evergreen Gardens.SC6", "Bo"}, {"Bumbly Beach.SC6", "Bo"},
      {"Trinity Islands.SC6", "Ann"},
  };
  append_le(file, std::size(won), 4);
  for (std::size_t i = 0; i < std::size(won); ++i) {
    put_c_string(file, won[i].first);
    put_c_string(file, won[i].second);
    append_le(file, 120'000'000 + 1'000'000 * i, 8);  // company value, money64
    append_le(file, 1'700'000'000 + 86'400 * i, 8);   // timestamp
  }
  return file;
}

}  // namespace test_support::saves
