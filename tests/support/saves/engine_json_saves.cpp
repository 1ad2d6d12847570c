#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/saves/engine_saves.hpp"

namespace test_support::saves {

namespace {

using nlohmann::json;
using Ordered = nlohmann::ordered_json;

json filled(std::size_t count, int value) {
  return json(std::vector<int>(count, value));
}

// 2 Ship's Save as BenJsonConversions.hpp's to_json writes it (newf and
// playerName copied to u8 arrays so that they are numbers, not text).
json twoship_save(int health_capacity, std::uint32_t quest_items, int day) {
  json player = {{"newf", {90, 69, 76, 68, 65, 51}},
                 {"threeDayResetCount", 2},
                 {"playerName", {21, 44, 49, 46, 62, 62, 62, 62}},
                 {"healthCapacity", health_capacity},
                 {"health", health_capacity},
                 {"magicLevel", 1},
                 {"magic", 48},
                 {"rupees", 212},
                 {"swordHealth", 0},
                 {"tatlTimer", 0},
                 {"isMagicAcquired", 1},
                 {"isDoubleMagicAcquired", 0},
                 {"doubleDefense", 0},
                 {"owlActivationFlags", 0x0003},
                 {"savedSceneId", 0x6F}};
  json inventory = {
      {"items", filled(48, 255)},
      {"ammo", filled(24, 0)},
      {"upgrades", 0x0012'0000},
      {"questItems", quest_items},
      {"dungeonItems", filled(10, 0)},
      {"dungeonKeys", filled(9, 0)},
      {"defenseHearts", 0},
      {"strayFairies", filled(10, 0)},
      {"dekuPlaygroundPlayerName", json::array({filled(8, 62), filled(8, 62), filled(8, 62)})}};
  return {{"entrance", 0xD800},
          {"equippedMask", 0},
          {"isFirstCycle", 0},
          {"linkAge", 0},
          {"cutsceneIndex", 0},
          {"time", 0x4000},
          {"owlWarpId", 0},
          {"isNight", 0},
          {"timeSpeedOffset", 0},
          {"day", day},
          {"eventDayCount", day},
          {"saveInfo",
           {{"playerData", player},
            {"equips", {{"buttonItems", json::array({filled(4, 255), filled(4, 255)})}}},
            {"inventory", inventory},
            {"checksum", 0},
            {"permanentSceneFlags", json::array()}}},
          {"shipSaveInfo",
           {{"saveType", 0}, {"pauseSaveEntrance", -1}, {"fileCreatedAt", 1'765'000'000}}}};
}

}  // namespace

std::string paperboat_file() {
  // Follows PaperBoat's src/port/save/SaveManager.cpp, ConvertSaveData_to_JSON
  // and the OnSaveFileSave listener: an ordered_json of SaveData (char arrays
  // as texts) written as file{saveSlot}.json.
  Ordered player = Ordered::object();
  player["bootsLevel"] = 1;
  player["hammerLevel"] = 1;
  player["curHP"] = 18;
  player["curMaxHP"] = 20;
  player["hardMaxHP"] = 20;
  player["curFP"] = 10;
  player["curMaxFP"] = 15;
  player["hardMaxFP"] = 15;
  player["maxBP"] = 9;
  player["level"] = 12;
  player["hasActionCommands"] = 1;
  player["coins"] = 347;
  player["starPieces"] = 14;
  player["starPoints"] = 62;
  player["curPartner"] = 4;
  Ordered partners = Ordered::array();
  for (int p = 0; p < 12; ++p)
    partners.push_back(
        {{"enabled", p < 5 ? 1 : 0}, {"level", p == 1 ? 1 : 0}, {"unk_02", {0, 0, 0}}});
  player["partners"] = partners;
  player["keyItems"] = std::vector<int>(32, -1);
  player["badges"] = std::vector<int>(128, 0);
  player["invItems"] = std::vector<int>(10, 0);
  player["storedItems"] = std::vector<int>(32, 0);
  player["equippedBadges"] = std::vector<int>(64, 0);
  player["battlesCount"] = 214;
  player["battlesWon"] = 205;
  player["frameCounter"] = 1'296'000;
  Ordered save = Ordered::object();
  save["magicString"] = "Mario Story 006";
  save["modName"] = "";
  save["majorVersion"] = 0;
  save["minorVersion"] = 4;
  save["patchVersion"] = 0;
  save["reserved"] = std::vector<int>(6, 0);
  save["crc1"] = 0;
  save["crc2"] = -1;
  save["saveSlot"] = 1;
  save["saveCount"] = 42;
  save["player"] = player;
  save["areaID"] = 10;
  save["mapID"] = 3;
  save["entryID"] = 1;
  save["globalFlags"] = std::vector<int>(64, 0);
  save["globalBytes"] = std::vector<int>(512, 0);
  Ordered summary = Ordered::object();
  summary["timePlayed"] = 1'296'000;
  summary["spiritsRescued"] = 3;
  summary["unused_05"] = "";
  summary["level"] = 12;
  summary["filename"] = {-16, 5, 3, 3, 0xF7, 0xF7, 0xF7, 0xF7};
  summary["unused_0F"] = "";
  save["summary"] = summary;
  save["unk_1304"] = std::vector<int>(124, 0);
  return save.dump(4);
}

std::string shipwright_file() {
  // Follows Ship of Harkinian's soh/soh/SaveManager.cpp: SaveFileThreaded
  // (the block's "version" 1 and one "sections" entry per section with its
  // version and data) and SaveManager::SaveBase for the base section. A
  // randomizer seed begun with one heart: one container found since.
  json data = {
      {"entranceIndex", 0x00BB},
      {"linkAge", 0},
      {"dayTime", 0x8000},
      {"deaths", 7},
      {"playerName", {0x2A, 0x3C, 0x3A, 0x3E, 0xDF, 0xDF, 0xDF, 0xDF}},
      {"n64ddFlag", 1},
      {"healthCapacity", 32},
      {"health", 32},
      {"magicLevel", 1},
      {"magic", 48},
      {"rupees", 130},
      {"isMagicAcquired", 1},
      {"inventory",
       {{"items", filled(24, 255)},
        {"ammo", filled(16, 0)},
        {"equipment",
         0x1133},  // Kokiri and Master swords, Deku and Hylian shields, Kokiri tunic and boots
        {"upgrades", 0x0011'0049},
        {"questItems", 0x001C'1041},  // three stones, the Forest medallion, three songs
        {"dungeonItems", filled(20, 0)},
        {"dungeonKeys", filled(19, 0)},
        {"defenseHearts", 0},
        {"gsTokens", 37}}},
      {"sceneFlags", json::array()},
      {"eventChkInf", filled(14, 0)},
      {"itemGetInf", filled(4, 0)},
      {"infTable", filled(30, 0)},
      {"randomizerInf", filled(26, 0)},
      {"isMasterQuest", 0},
  };
  json block = {{"version", 1},
                {"sections",
                 {{"base", {{"version", 4}, {"data", data}}},
                  {"sohStats",
                   {{"version", 1}, {"data", {{"buildVersion", "10.0.0"}, {"playTimer", 9'000}}}}},
                  {"randomizer", {{"version", 1}, {"data", {{"seed", 123'456}}}}}}}};
  return block.dump(4);
}

std::string daggerfall_savedata() {
  // Follows Daggerfall Unity's Assets/Scripts/Game/Serialization/SaveLoadManager.cs,
  // Save, and SaveDataDefinitions.cs: SaveData_v1 through FullSerializer,
  // which adds "$version": "v1" to every [fsObject("v1")] object and prints
  // it with fsJsonPrinter.PrettyJson (tabs).
  Ordered entity = Ordered::object();
  entity["$version"] = "v1";
  entity["gender"] = "Female";
  entity["faceIndex"] = 3;
  entity["raceTemplate"] = {{"ID", 5}, {"Name", "Breton"}};
  entity["name"] = "Mara Ashwood";
  entity["level"] = 12;
  entity["stats"] = {{"Strength", 44}, {"Intelligence", 71}, {"Willpower", 62}};
  entity["maxHealth"] = 96;
  entity["currentHealth"] = 80;
  entity["goldPieces"] = 1'842;
  Ordered data = Ordered::object();
  data["$version"] = "v1";
  data["header"] = {{"$version", "v1"}, {"description", "Daggerfall Unity Save Game v1"}};
  data["currentUID"] = 33'554'512;
  data["dateAndTime"] = {{"$version", "v1"},
                         {"gameTime", 12'566'016'000ull + 8'640'000},
                         {"realTime", 638'712'000'000'000'000ll}};
  data["playerData"] = {
      {"$version", "v1"},
      {"playerPosition", {{"$version", "v1"}, {"worldPosX", 109'120}, {"worldPosZ", 37'056}}},
      {"playerEntity", entity},
      {"weaponDrawn", false}};
  data["dungeonData"] = nullptr;
  data["enemyData"] = Ordered::array();
  data["lootContainers"] = Ordered::array();
  data["bankAccounts"] = Ordered::array();
  std::string text = data.dump(1, '\t');
  return text;
}

std::string twoship_file() {
  // Follows 2 Ship 2 Harkinian's mm/2s2h/SaveManager/SaveManager.cpp,
  // SaveManager_SysFlashrom_WriteData: the file's JSON keeps the new-cycle
  // save and the owl save beside each other, with "type" and "version",
  // written by SaveManager_WriteSaveFile (dump with four spaces).
  json file = {{"type", "2S2H_SAVE"},
               {"version", 8},
               {"newCycleSave", {{"save", twoship_save(6 * 16, 0x0000'1001, 1)}}},
               {"owlSave", {{"save", twoship_save(10 * 16, 0x0000'1003, 3)}}}};
  return file.dump(4);
}

std::string ghostship_file() {
  // Follows Ghostship's src/port/data/Saves.cpp, SaveFileDoSave (dump(1) of
  // the file) and SaveConversion.h, to_json(SaveFile): version 2, the cap,
  // flags, course stars and coin scores by course name, and shipSaveData.
  const char* courses[] = {"BOB",   "WF",    "JRB",   "CCM",  "BBH", "HMC",   "LLL",
                           "SSL",   "DDD",   "SL",    "WDW",  "TTM", "THI",   "TTC",
                           "RR",    "BITDW", "BITFS", "BITS", "PSS", "COTMC", "TOTWC",
                           "VCUTM", "WMOTR", "SA",    "CG"};
  const int stars[25] = {0xFF, 0xBF, 0x1F, 0x7F, 0x0F, 0x07, 0x03, 0x01, 0, 0, 0, 0, 0,
                         0,    0,    0x80, 0,    0,    0x03, 0,    0x01, 0, 0, 0, 0};
  json course_stars = json::object();
  json coins = json::object();
  for (int i = 0; i < 25; ++i) {
    course_stars[courses[i]] = stars[i];
    if (i < 15) coins[courses[i]] = stars[i] != 0 ? 60 + i : 0;
  }
  const std::uint32_t flags =
      0x0700'0000 | 0x0010'0000 | 0x0000'00F1;  // three castle stars, keys, doors
  json file = {
      {"version", 2},
      {"capLevel", 0},
      {"capArea", 0},
      {"capPos", {{"x", 0}, {"y", 0}, {"z", 0}}},
      {"flags", flags},
      {"courseStars", course_stars},
      {"courseCoinScores", coins},
      {"shipSaveData",
       {{"features", {{"achievements", true}, {"rando", false}}},
        {"achievementSaveData",
         {{"cheated", false}, {"capStars", 0}, {"coins", 74}, {"entries", json::array()}}}}}};
  return file.dump(1);
}

}  // namespace test_support::saves
