#pragma once
// Might and Magic VII LOD archives, OpenGOAL save banks and OpenMW saves for
// the save reader tests. Each builder makes a valid file by default.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/saves/save_bytes.hpp"

namespace test_support::saves {

// ---- OpenMW saves: TES3 records and sub-records.
Bytes esm_record(std::string_view tag, const Bytes& data);
Bytes esm_subrecord(std::string_view name, const Bytes& data);
// A TES3 record, then a SAVE record with DEPE, PLNA and PLLE sub-records.
Bytes openmw_save(std::uint32_t level = 12, std::string_view name = "Nerevar",
                  std::string_view master = "Morrowind.esm");

// ---- Might and Magic VII LOD archives.
struct LodEntry {
  std::string name;
  Bytes data;
};

struct Mm7Party {
  std::array<std::uint16_t, 4> levels = {12, 7, 30, 9};
  std::uint32_t gold = 5'000;
  std::array<std::uint8_t, 13> arcomage = {1, 0, 1};
};

Bytes mm7_header_bin(std::string_view location = "out01.odm");
Bytes mm7_party_bin(const Mm7Party& party = {});
// The archive: header, directory at offset 288 holding the entry records and
// then each entry's data in order.
Bytes lod_archive(const std::vector<LodEntry>& entries);
// header.bin, party.bin and clock.bin.
std::vector<LodEntry> mm7_entries(const Mm7Party& party = {});
Bytes mm7_save(const Mm7Party& party = {});
// Offsets into lod_archive()'s output.
inline constexpr std::size_t LOD_DIRECTORY_AT = 288;

// ---- OpenGOAL save banks.
struct OpenGoalBank {
  int game = 1;  // 1 Jak and Daxter, 2 Jak II, 3 Jak 3
  float completion = 57.25f;
  float power_cells = 45;
  float orbs = 1'200;
  float scout_flies = 60;
  std::uint32_t identity = 0xC0FFEE;
};

std::size_t opengoal_payload_bytes(int game);
Bytes opengoal_bank(const OpenGoalBank& bank = {});
// Recomputes the checksum, preview and trailer after a payload change.
void seal_opengoal_bank(Bytes& file);
// The payload's first byte in the file.
inline constexpr std::size_t OPENGOAL_PAYLOAD_AT = 1'024;

}  // namespace test_support::saves
