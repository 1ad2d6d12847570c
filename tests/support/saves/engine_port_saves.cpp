#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/saves/engine_saves.hpp"

namespace test_support::saves {

namespace {

// OpenEnroth's LodHeader_MM6 (256 bytes) and LodEntry_MM6 (32 bytes).
constexpr std::size_t LOD_HEADER_BYTES = 256;
constexpr std::size_t LOD_ENTRY_BYTES = 32;

void put_lod_entry(Bytes& out, std::string_view name, std::size_t offset, std::size_t size,
                   std::uint16_t items) {
  const std::size_t at = out.size();
  out.resize(at + LOD_ENTRY_BYTES, 0);
  put_text(out, at, name);
  put_le(out, at + 16, offset, 4);
  put_le(out, at + 20, size, 4);
  put_le(out, at + 28, items, 2);
}

// Party_MM7 (90,680 bytes): what a party of four in Harmondale carries.
Bytes mm7_party() {
  Bytes party(90'680, 0);
  put_le(party, 1'844, 23'500, 4);                                            // gold
  for (std::size_t tavern : {0u, 1u, 2u, 5u, 8u}) party[1'957 + tavern] = 1;  // Arcomage won
  const std::pair<std::string_view, std::uint16_t> members[] = {
      {"Zoltan", 14}, {"Serena", 12}, {"Alexis", 13}, {"Thorn", 11}};
  for (std::size_t m = 0; m < 4; ++m) {
    const std::size_t at = 2'676 + 6'972 * m;
    put_text(party, at, members[m].first);                  // name
    party[at + 16] = m % 2;                                 // sex
    party[at + 17] = static_cast<std::uint8_t>(4 * m + 1);  // class: a first promotion
    put_le(party, at + 50, members[m].second, 2);           // level
  }
  return party;
}

// A Jak game's save-bank payload (the game-save object the game hands the
// kernel): type word, version, allocated and saved lengths, then the
// summary the memory card screen shows (level, counts, completion).
struct JakSummary {
  std::uint32_t version;
  std::size_t payload_bytes;
  std::vector<std::pair<std::size_t, float>> preview;  // payload offset, value
};

std::uint32_t mc_checksum(const Bytes& payload) {
  // kmemcard.cpp, mc_checksum.
  std::uint32_t result = 0;
  for (std::size_t i = 0; i + 4 <= payload.size(); i += 4) {
    const std::uint32_t word = payload[i] | payload[i + 1] << 8 | payload[i + 2] << 16 |
                               std::uint32_t(payload[i + 3]) << 24;
    const std::uint32_t sign = (result & 0x8000'0000u) ? 0xFFFF'FFFFu : 0;
    result = (result << 1) ^ sign ^ word ^ 0x1234'5678u;
  }
  return result ^ 0xEDD1'E666u;
}

}  // namespace

Bytes openenroth_save() {
  // Follows OpenEnroth's src/Library/Lod/LodWriter.cpp, LodWriter::close (the
  // LOD header with version "MMVII" and one directory, the root entry, the
  // file entries sorted by their lower-cased names with offsets from the
  // directory, then the data) and src/Engine/SaveLoad.cpp, saveGame, which
  // writes header.bin, party.bin, clock.bin and the other state into it.
  std::map<std::string, Bytes> files;
  Bytes header(100, 0);
  put_text(header, 0, "Harmondale");                // save name
  put_text(header, 20, "out02.odm");                // location
  put_le(header, 40, 0x0000'0031'2A00'0000ull, 8);  // playing time
  files["header.bin"] = header;
  files["party.bin"] = mm7_party();
  files["clock.bin"] = Bytes(40, 0);
  files["overlay.bin"] = Bytes(1'000, 0);
  files["npcdata.bin"] = Bytes(501 * 76, 0);
  files["npcgroup.bin"] = Bytes(102, 0);
  files["image.pcx"] = Bytes(512, 0x0A);
  files["out02.ddm"] = Bytes(2'048, 0);

  Bytes out(LOD_HEADER_BYTES, 0);
  put_text(out, 0, "LOD");
  put_text(out, 4, "MMVII");
  put_text(out, 84, "newmaps for MMVII");
  put_le(out, 164, 100, 4);  // header size
  put_le(out, 172, 1, 4);    // one directory
  std::size_t data_bytes = 0;
  for (const auto& [name, data] : files) data_bytes += data.size();
  const std::size_t index_bytes = files.size() * LOD_ENTRY_BYTES;
  put_lod_entry(out, "chapter", LOD_HEADER_BYTES + LOD_ENTRY_BYTES, index_bytes + data_bytes,
                static_cast<std::uint16_t>(files.size()));
  std::size_t offset = index_bytes;
  for (const auto& [name, data] : files) {
    put_lod_entry(out, name, offset, data.size(), 0);
    offset += data.size();
  }
  for (const auto& [name, data] : files) out.insert(out.end(), data.begin(), data.end());
  return out;
}

Bytes opengoal_bank(int game) {
  // Follows OpenGOAL's game/kernel/common/kmemcard.cpp, pc_game_save_synch:
  // an McHeader (save count, mc_checksum of the payload, MEM_CARD_MAGIC, the
  // 64-byte preview, zeros, the save count again), the BANK_SIZE payload,
  // and the same header after it.
  const JakSummary summaries[] = {
      // Jak and Daxter: level, power cells, orbs, scout flies, completion.
      {1, 65'536, {{16, 0.0f}, {20, 46.0f}, {24, 812.0f}, {28, 31.0f}, {32, 38.0f}}},
      // Jak II and Jak 3: level, two counts, completion.
      {3, 131'072, {{16, 0.0f}, {20, 12.0f}, {24, 3.0f}, {28, 27.5f}}},
      {4, 122'880, {{16, 0.0f}, {20, 9.0f}, {24, 40.0f}, {28, 52.0f}}},
  };
  const JakSummary& summary = summaries[game - 1];
  Bytes payload(summary.payload_bytes, 0);
  put_le(payload, 0, 0x0016'4A2C, 4);  // the game-save type
  put_le(payload, 4, summary.version, 4);
  put_le(payload, 8, summary.payload_bytes - 16, 4);  // allocated length
  put_le(payload, 12, 0x2F40, 4);                     // saved length
  for (const auto& [at, value] : summary.preview)
    put_le(payload, at, std::bit_cast<std::uint32_t>(value), 4);
  put_le(payload, 16, 7, 4);  // level index
  for (std::size_t i = 0x100; i < 0x2F40; i += 4) put_le(payload, i, i * 2654435761u, 4);

  constexpr std::uint32_t SAVE_COUNT = 9;
  Bytes header(1'024, 0);
  put_le(header, 0, SAVE_COUNT, 4);
  put_le(header, 4, mc_checksum(payload), 4);
  put_le(header, 8, 0x1234'5678, 4);
  std::copy(payload.begin() + 16, payload.begin() + 80, header.begin() + 12);
  put_le(header, 1'020, SAVE_COUNT, 4);
  return concat({header, payload, header});
}

}  // namespace test_support::saves
