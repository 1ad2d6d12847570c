#pragma once
// Fixed-layout saves for the save reader tests: Majora's Mask flash images,
// EEPROMs with their check bytes, engine achievement records, Dark Forces
// pilot files, Cave Story profiles and OpenRCT2 high-score files. Each
// builder makes a valid file by default.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/saves/save_bytes.hpp"

namespace test_support::saves {

// ---- Majora's Mask flash images.
enum class FlashCheck { a, b };

inline constexpr std::size_t MM_FLASH_BYTES = 131'072;
inline constexpr std::size_t MM_SLOT_BYTES = 8'192;

// Writes an initialised slot k with its checksum made for check A or B.
// Check B sums into the next slots: write those first.
void put_mm_slot(Bytes& image, std::size_t k, std::uint16_t health = 160,
                 std::uint32_t quest_items = 0x0003'0000, FlashCheck check = FlashCheck::a);
// A zero image with slot 0 initialised.
Bytes mm_flash_image();
// Every 4-byte group reversed.
Bytes word_reversed(Bytes image);

// ---- EEPROMs.
using KartBlock = std::array<std::uint8_t, 5>;  // bytes 0 to 4; the check bytes are computed
Bytes kart_eeprom(std::optional<KartBlock> at384 = KartBlock{0xFF, 0x0F, 0, 0, 1},
                  std::optional<KartBlock> at504 = std::nullopt);
using StarshipStatus = std::array<std::uint8_t, 16>;
Bytes starship_eeprom(std::optional<StarshipStatus> copy0 = StarshipStatus{0xC8, 0x80, 0x40},
                      std::optional<StarshipStatus> copy1 = std::nullopt);
// The copy checksum byte over bytes 0 to 253 of a copy.
std::uint8_t starship_checksum(const Bytes& image, std::size_t copy_at);

// ---- Engine achievement records: little-endian 32-bit values, zero-filled.
Bytes u32_record(const std::vector<std::uint32_t>& values, std::size_t bytes);

// ---- Dark Forces pilot files: per record, its 14 mission bytes, or nothing
// for an unused record.
using PilotMissions = std::array<std::uint8_t, 14>;
Bytes darkforces_pilot(const std::vector<std::optional<PilotMissions>>& records = {
                           PilotMissions{3, 2, 1, 0, 1}});

// ---- Cave Story profiles: weapon slots are (id, second field).
Bytes cavestory_profile(
    std::uint16_t max_life = 50,
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& weapons = {{2, 1}, {5, 0}},
    std::size_t size = 1'540);

// ---- OpenRCT2 high scores.
struct ScenarioRecord {
  std::string identity = "Forest Frontiers";
  std::string name = "Ann";
};
Bytes openrct2_scores(std::uint32_t version = 2,
                      const std::vector<ScenarioRecord>& records = {ScenarioRecord{}});

}  // namespace test_support::saves
