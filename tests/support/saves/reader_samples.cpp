/*
 * Gathers the output of the fixture builders into one map, keyed by reader id, with at least one
 * save per reader. The binary formats come from the builders, mostly their default file plus
 * variants that take another path, and the JSON formats are written out as literals. The map is
 * built afresh on each call, so a caller may change its copy freely.
 */
#include "support/saves/reader_samples.hpp"

#include <optional>
#include <utility>

#include "support/saves/bson_writer.hpp"
#include "support/saves/fixed_saves.hpp"
#include "support/saves/messagepack_writer.hpp"
#include "support/saves/port_saves.hpp"

namespace test_support::saves {

std::map<std::string, std::vector<Bytes>> reader_samples() {
  std::vector<std::optional<RigelSlot>> slots(8, RigelSlot{2, 5});
  // One empty slot among filled ones puts a nil between maps in the same array.
  slots[3] = std::nullopt;
  // A save of a later game, in that game's header.
  const auto trx_save = [](std::string magic, const BsonDocument& document) {
    TrxSave save;
    // The magic and the document are set as a pair, because bytes() is called only once both are
    // in place.
    save.magic = std::move(magic);
    save.document = document.bytes();
    return save.bytes();
  };
  // The variants reach what the defaults leave out: a word-reversed flash image, version 1 high
  // scores with their shorter tail, and EEPROMs with both blocks or copies filled. The second kart
  // sample's first block also makes the weighted sum wrap several times: 1 + 4 + 9 + 1,020 + 10 =
  // 1,044, which leaves 20 and gives check bytes 45 and 135.
  return {
      {"mm7-lod", {mm7_save()}},
      {"trx-bson",
       {TrxSave{}.bytes(), trx_save("T2XB", trx_document(2, 9)),
        trx_save("TRXS", trx_document(3, 12))}},
      {"mm-flash", {mm_flash_image(), word_reversed(mm_flash_image())}},
      {"rsdk-udata", {u32_record({100, 50, 0, 100}, 768)}},
      {"openmw-esm", {openmw_save()}},
      {"kart-eeprom",
       {kart_eeprom(), kart_eeprom(KartBlock{1, 2, 3, 0xFF, 2}, KartBlock{0xFF, 0, 0, 0, 0})}},
      {"rigel-msgpack",
       {rigel_profile(), rigel_profile(slots),
        rigel_profile({RigelSlot{0, 1}, RigelSlot{1, 2}, RigelSlot{2, 3}, RigelSlot{3, 4}})}},
      {"opengoal-bank", {opengoal_bank(), opengoal_bank({.game = 2}), opengoal_bank({.game = 3})}},
      {"openrct2-scores", {openrct2_scores(), openrct2_scores(1, {{}, {"B", "Bo"}})}},
      {"starship-eeprom",
       {starship_eeprom(), starship_eeprom(StarshipStatus{0xFF}, StarshipStatus{0x08})}},
      {"darkforces-pilot", {darkforces_pilot()}},
      {"cavestory-profile",
       {cavestory_profile(), cavestory_profile(50, {{2, 0}, {3, 0}, {7, 0}, {13, 0}})}},
      {"mania-achievements", {u32_record({1, 0, 1}, 1'024)}},
      {"paperboat-json",
       {bytes_of(R"({"magicString":"Mario Story 006","saveSlot":1,"majorVersion":1,)"
                 R"("player":{"level":14},"summary":{"spiritsRescued":3}})")}},
      {"soh-json",
       {bytes_of(R"({"version":1,"sections":{"base":{"version":4,"data":{"healthCapacity":48,)"
                 R"("inventory":{"equipment":7,"questItems":9,"gsTokens":100}}}}})")}},
      {"dfu-json",
       {bytes_of(R"({"header":{"description":"Daggerfall Unity Save Game v1"},)"
                 R"("playerData":{"playerEntity":{"name":"C","level":20}}})")}},
      {"2ship-json",
       {bytes_of(
           R"({"version":6,"owlSave":{"save":{"saveInfo":{"playerData":{"newf":[90,69,76,68,65,51],)"
           R"("healthCapacity":48},"inventory":{"questItems":7}}}}})")}},
      {"ghost-json",
       {bytes_of(R"({"version":2,"flags":4278190080,"shipSaveData":{"features":{"rando":false}},)"
                 R"("courseStars":{"BOB":127,"WF":3,"CG":9}})")}},
  };
}

}  // namespace test_support::saves
