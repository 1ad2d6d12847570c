#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/saves/bson_writer.hpp"
#include "support/saves/engine_saves.hpp"

namespace test_support::saves {

namespace {

using Ordered = nlohmann::ordered_json;

// The sections of a TRX save as SG_File_SaveToFile dumps them, in its order;
// the engine's BSON writer keeps the order it is given.
Ordered trx_document(int game, std::int32_t level, std::string_view level_title,
                     std::string_view version_text) {
  Ordered root = Ordered::object();
  Ordered resume = Ordered::array();
  for (std::int32_t l = 0; l <= level; ++l)
    resume.push_back({{"available", l <= level},
                      {"level_completed", l < level},
                      {"lara_hitpoints", 1000},
                      {"gun_status", 0},
                      {"gun_type", 1},
                      {"has_pistols", true},
                      {"pistol_ammo", 1000},
                      {"num_medis", 2},
                      {"timer", 18'000 * l},
                      {"kills", 3 * l},
                      {"secrets", 0},
                      {"pickups", l},
                      {"death_count", 0}});
  root["resume_info"] = resume;
  root["inventory"] = {{"pickup1", 0}, {"puzzle1", 1}, {"key1", 0}, {"leadbar", 0}};
  root["flipmap"] = {{"status", false},
                     {"effect", -1},
                     {"timer", 0},
                     {"table", Ordered::array({0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}};
  root["cameras"] = Ordered::array({0, 0, 1});
  root["items"] = Ordered::array({{{"index", 0},
                                   {"object_id", 0},
                                   {"pos", {{"x", 73'216}, {"y", 0}, {"z", 5'632}}},
                                   {"room_num", 12},
                                   {"hitpoints", 1000},
                                   {"status", 1},
                                   {"active", true}},
                                  {{"index", 1},
                                   {"object_id", game == 1 ? 7 : 15},
                                   {"hitpoints", 0},
                                   {"status", 2},
                                   {"active", false}}});
  root["effects"] = Ordered::array();
  root["lara"] = {{"item_number", 0},
                  {"gun_status", 0},
                  {"air", 1800},
                  {"water_status", 0},
                  {"pistols", {{"ammo", 1000}}},
                  {"shotgun", {{"ammo", 24}}}};
  root["music"] = {{"current", {{"current_track", 57}, {"current_ambient", -1}, {"timestamp", 0}}}};
  Ordered misc = Ordered::object();
  if (!version_text.empty()) misc["game_version"] = std::string(version_text);
  misc["bonus_flag"] = 0;
  misc["death_count"] = 0;
  misc["are_monks_angry"] = false;
  misc["sunset_timer"] = 0;
  root["misc"] = misc;
  root["level_title"] = std::string(level_title);
  root["save_counter"] = 5;
  root["level_num"] = level;
  return root;
}

// SAVEGAME_BSON_HEADER, the zlib stream (compress), then the extended
// header, the level title and, in the shared container, the time it was saved.
Bytes trx_container(std::string_view magic, std::uint16_t version, const Ordered& document,
                    std::int32_t level, std::string_view level_title, bool saved_at) {
  const std::vector<std::uint8_t> bson = Ordered::to_bson(document);
  const Bytes document_bytes(bson.begin(), bson.end());
  const Bytes stream = zlib_compress(document_bytes);
  Bytes out;
  append_text(out, magic);
  append_le(out, 13, 2);  // initial_version: the version the game was started with
  append_le(out, version, 2);
  append_le(out, stream.size(), 4);
  append_le(out, document_bytes.size(), 4);
  out.insert(out.end(), stream.begin(), stream.end());
  append_le(out, saved_at ? 2 : 0, 4);  // flags
  append_le(out, 5, 4);                 // counter
  append_le(out, static_cast<std::uint32_t>(level), 4);
  append_le(out, level_title.size(), 4);
  append_text(out, level_title);
  if (saved_at) append_le(out, 1'765'000'000, 8);
  return out;
}

}  // namespace

Bytes trx_shared_save(int game, std::int32_t level, std::string_view level_title) {
  // Follows TRX's src/libtrx/game/savegame/file.c, SG_File_SaveToFile and
  // M_SaveBSON (magic "TRXS", SG_CURRENT_VERSION 20, compress, the extended
  // header with the title and saved_at), and file_write.c, SG_File_DumpMisc:
  // `misc.game_version` is the build's version text g_TRXVersion, then
  // level_title, save_counter and level_num at the top.
  return trx_container("TRXS", 20, trx_document(game, level, level_title, "TRX 1.2.1"), level,
                       level_title, true);
}

Bytes trx_per_game_save(int game, std::int32_t level, std::string_view level_title) {
  // Follows the TRX 1.0 src/libtrx/game/savegame/file.c, M_SaveRaw: the
  // magic is M_MAGIC_TR1X ("T1MB") or M_MAGIC_TR2X ("T2XB") by g_TRVersion,
  // the version SG_CURRENT_VERSION (16 then), and SG_File_DumpMisc writes the
  // version text "TRX 1.0".
  return trx_container(game == 1 ? "T1MB" : "T2XB", 16,
                       trx_document(game, level, level_title, "TRX 1.0"), level, level_title,
                       false);
}

Bytes rigelengine_profile() {
  // Follows RigelEngine's src/data/user_profile.cpp, UserProfile::saveToDisk
  // and serialize(): the profile as an nlohmann::json object (save slots,
  // high score lists, options, finished episodes) written with
  // nlohmann::json::to_msgpack.
  using nlohmann::json;
  json slots = json::array();
  slots.push_back({{"episode", 0},
                   {"level", 7},
                   {"difficulty", "Medium"},
                   {"name", "DUKE"},
                   {"weapon", "Laser"},
                   {"ammo", 32},
                   {"score", 81'400},
                   {"tutorialMessagesAlreadySeen", json::array({0, 3, 5})}});
  slots.push_back(nullptr);
  slots.push_back({{"episode", 1},
                   {"level", 4},
                   {"difficulty", "Hard"},
                   {"name", "AGAIN"},
                   {"weapon", "Normal"},
                   {"ammo", 0},
                   {"score", 40'100},
                   {"tutorialMessagesAlreadySeen", json::array()}});
  for (int i = 3; i < 8; ++i) slots.push_back(nullptr);
  json lists = json::array();
  for (int episode = 0; episode < 4; ++episode) {
    json list = json::array();
    for (int entry = 0; entry < 10; ++entry)
      list.push_back({{"name", entry == 0 && episode == 0 ? "DUKE" : ""},
                      {"score", entry == 0 && episode == 0 ? 81'400 : 0}});
    lists.push_back(list);
  }
  const json profile = {
      {"saveSlots", slots},
      {"highScoreLists", lists},
      {"finishedEpisodes", json::array({true, false, false, false})},
      {"options",
       {{"windowMode", "Fullscreen"},
        {"enableVsync", true},
        {"musicVolume", 1.0},
        {"soundVolume", 0.8},
        {"widescreenModeOn", true},
        {"compatibilityModeOn", false}}},
  };
  const std::vector<std::uint8_t> packed = json::to_msgpack(profile);
  return Bytes(packed.begin(), packed.end());
}

namespace {

void esm_subrecord(Bytes& out, std::string_view name, const Bytes& data) {
  append_text(out, name);
  append_le(out, data.size(), 4);
  out.insert(out.end(), data.begin(), data.end());
}

void esm_record(Bytes& out, std::string_view tag, const Bytes& data) {
  append_text(out, tag);
  append_le(out, data.size(), 4);
  append_le(out, 0, 4);  // unused
  append_le(out, 0, 4);  // flags
  out.insert(out.end(), data.begin(), data.end());
}

Bytes le_bytes(std::uint64_t value, unsigned width) {
  Bytes out;
  append_le(out, value, width);
  return out;
}

}  // namespace

Bytes openmw_savegame() {
  // Follows OpenMW's apps/openmw/mwstate/statemanagerimp.cpp, saveGame (the
  // TES3 header written by ESMWriter::save, then the SAVE record) and
  // components/esm3/savedgame.cpp, SavedGame::save: PLNA, PLLE, PLCN, PLCE,
  // TSTM, TIME, DESC, DEPE per content file, SCRN, CDAY, CHLT, MHLT, as
  // writeHNString and writeHNT write them (no terminating NUL on the texts).
  // Game records follow.
  Bytes header;
  esm_subrecord(header, "FORM", le_bytes(30, 4));
  Bytes hedr = le_bytes(0x3FA6'6666, 4);  // 1.3f
  append_le(hedr, 0, 4);                  // type
  hedr.resize(hedr.size() + 32 + 256, 0);
  append_le(hedr, 0, 4);  // records
  esm_subrecord(header, "HEDR", hedr);
  for (std::string_view master : {"Morrowind.esm", "Tribunal.esm", "Bloodmoon.esm"}) {
    esm_subrecord(header, "MAST", bytes_of(std::string(master) + '\0'));
    esm_subrecord(header, "DATA", le_bytes(79'837'557, 8));
  }
  Bytes save;
  esm_subrecord(save, "PLNA", bytes_of("Nerevar"));
  esm_subrecord(save, "PLLE", le_bytes(12, 4));
  esm_subrecord(save, "PLCN", bytes_of("Spellsword"));
  esm_subrecord(save, "PLCE", bytes_of("Balmora, Guild of Mages"));
  Bytes stamp = le_bytes(0x4140'0000, 4);  // 12.0f hours
  append_le(stamp, 18, 4);                 // day
  append_le(stamp, 7, 4);                  // month
  append_le(stamp, 427, 4);                // year
  esm_subrecord(save, "TSTM", stamp);
  esm_subrecord(save, "TIME", le_bytes(0x40C0'0000'0000'0000, 8));  // 8192.0 seconds
  esm_subrecord(save, "DESC", bytes_of("Balmora, Guild of Mages"));
  for (std::string_view content : {"Morrowind.esm", "Tribunal.esm", "Bloodmoon.esm"})
    esm_subrecord(save, "DEPE", bytes_of(content));
  Bytes screenshot = {0xFF, 0xD8, 0xFF, 0xE0};  // a JPEG's start
  screenshot.resize(2'048, 0x11);
  esm_subrecord(save, "SCRN", screenshot);
  esm_subrecord(save, "CDAY", le_bytes(18, 4));
  esm_subrecord(save, "CHLT", le_bytes(0x42A0'0000, 4));  // 80.0f
  esm_subrecord(save, "MHLT", le_bytes(0x42C0'0000, 4));  // 96.0f
  Bytes out;
  esm_record(out, "TES3", header);
  esm_record(out, "SAVE", save);
  Bytes game;
  esm_subrecord(game, "GMDT", Bytes(88, 0));
  esm_record(out, "GAME", game);
  Bytes journal;
  esm_subrecord(journal, "YNAM", bytes_of("A1_1_FindSpymaster"));
  esm_record(out, "JOUR", journal);
  return out;
}

}  // namespace test_support::saves
