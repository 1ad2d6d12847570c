#include <algorithm>
#include <cstdint>

#include "support/saves/engine_saves.hpp"

namespace test_support::saves {

namespace {

// Majora's Mask, as recompiled: the flash pages the game writes.
constexpr std::size_t MM_FLASH_SIZE = 0x20000;
constexpr std::size_t MM_SAVE_SIZE = 0x100C;      // a new-cycle save, its checksum last
constexpr std::size_t MM_OWL_SAVE_SIZE = 0x3CA0;  // an owl save spans two pages
constexpr std::size_t MM_CHECKSUM = 0x100A;       // saveInfo.checksum in both

struct MmSave {
  std::uint16_t health_capacity;
  std::uint32_t quest_items;
  std::uint8_t day;
};

// The game's Sram_CalcChecksum: the byte sum of the save with its checksum
// field still zero.
std::uint16_t mm_checksum(const Bytes& flash, std::size_t at, std::size_t size) {
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < size; ++i) sum = static_cast<std::uint16_t>(sum + flash[at + i]);
  return sum;
}

void put_mm_save(Bytes& flash, std::size_t at, std::size_t size, const MmSave& save) {
  put_be(flash, at + 0x00, 0xD800, 4);  // entrance: South Clock Town
  flash[at + 0x05] = 0;                 // isFirstCycle
  put_be(flash, at + 0x0C, 0x4000, 2);  // time
  put_be(flash, at + 0x18, save.day, 4);
  put_text(flash, at + 0x24, "ZELDA3");                            // saveInfo.playerData.newf
  put_be(flash, at + 0x2A, 3, 2);                                  // threeDayResetCount
  put_text(flash, at + 0x2C, "\x15\x2C\x31\x2E\x3E\x3E\x3E\x3E");  // "Link"
  put_be(flash, at + 0x34, save.health_capacity, 2);
  put_be(flash, at + 0x36, save.health_capacity, 2);  // health
  put_be(flash, at + 0x3A, 120, 2);                   // rupees
  put_be(flash, at + 0xBC, save.quest_items, 4);      // inventory.questItems
  // An owl save carries the scene it was made in past the new-cycle part.
  if (size > MM_SAVE_SIZE) put_be(flash, at + 0x1100, 0x0102'0304, 4);
  put_be(flash, at + MM_CHECKSUM, 0, 2);
  put_be(flash, at + MM_CHECKSUM, mm_checksum(flash, at, size), 2);
}

// SpaghettiKart (mk64 decompilation, src/save.c): the Grand Prix record.
constexpr std::size_t KART_MAIN = 0x180;
constexpr std::size_t KART_BACKUP = 0x1F8;

std::uint8_t kart_checksum_1(const Bytes& eeprom, std::size_t at) {
  unsigned sum = 0;
  for (unsigned i = 0; i < 5; ++i) sum += (eeprom[at + i] + 1u) * (i + 1u) + i;
  return static_cast<std::uint8_t>(sum);
}

// Starship (include/sf64save.h): one bit field byte per planet.
enum PlanetBits : std::uint8_t {
  EXPERT_MEDAL = 1 << 3,
  EXPERT_CLEAR = 1 << 4,
  PLAYED = 1 << 5,
  NORMAL_MEDAL = 1 << 6,
  NORMAL_CLEAR = 1 << 7,
};

// sf64 src/engine/fox_save.c, Save_Checksum: an 8-bit rotate of the running
// XOR over the 0xFE data bytes, with 0x95 above it.
std::uint16_t sf64_checksum(const Bytes& eeprom, std::size_t at) {
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 0xFE; ++i) {
    sum ^= eeprom[at + i];
    sum = static_cast<std::uint16_t>(sum << 1);
    sum = static_cast<std::uint16_t>((sum & 0xFE) | ((sum >> 8) & 1));
  }
  return static_cast<std::uint16_t>((sum & 0xFF) | 0x9500);
}

}  // namespace

Bytes zelda64recomp_flash() {
  // Follows N64ModernRuntime's librecomp/src/save.cpp, save_write, which
  // copies the game's flash writes byte by byte in the console's (big-endian)
  // order, and the game's own z_sram_NES.c: Sram_SaveNewDay writes file 1 to
  // its page and its backup page, an owl statue save (Sram_SaveSpecialEnterClockTown
  // style, 0x3CA0 bytes) goes to page 0x8000; each save's checksum is
  // Sram_CalcChecksum over the whole save with the field zero.
  Bytes flash(MM_FLASH_SIZE, 0xFF);  // erased flash reads as ones
  for (std::size_t page : {0x0000u, 0x2000u, 0x8000u})
    std::fill(flash.begin() + static_cast<std::ptrdiff_t>(page),
              flash.begin() + static_cast<std::ptrdiff_t>(page + 0x4000), 0);
  // Day 2 of a cycle: Odolwa's and Goht's remains, seven hearts, two songs.
  const MmSave new_day{7 * 16, 0x0000'3003, 2};
  put_mm_save(flash, 0x0000, MM_SAVE_SIZE, new_day);
  put_mm_save(flash, 0x2000, MM_SAVE_SIZE, new_day);
  // Later, at an owl statue: Gyorg's remains as well and ten hearts.
  put_mm_save(flash, 0x8000, MM_OWL_SAVE_SIZE, {10 * 16, 0x0000'3007, 3});
  return flash;
}

Bytes spaghettikart_eeprom() {
  // Follows SpaghettiKart's src/save.c, write_save_data_grand_prix_points_and_sound_mode
  // and update_save_data_backup: the Grand Prix points (two bits a cup, 3 a
  // gold cup) of each class at 0x180, the sound mode, and the two check bytes
  // of compute_save_data_checksum_1 and _2 (the first plus 90), copied to 0x1F8.
  Bytes eeprom(512, 0);
  // Time-trial records before them: 16 courses of 0x18 bytes, the best times.
  for (std::size_t course = 0; course < 16; ++course)
    put_be(eeprom, course * 0x18, 0x0012'3400 + course, 4);
  // 50cc all gold, 100cc gold in the Mushroom and Flower cups, 150cc bronze and silver.
  const std::uint8_t points[4] = {0xFF, 0x0F, 0x09, 0x00};
  for (std::size_t at : {KART_MAIN, KART_BACKUP}) {
    for (std::size_t c = 0; c < 4; ++c) eeprom[at + c] = points[c];
    eeprom[at + 4] = 1;  // sound mode: headphones
    eeprom[at + 6] = kart_checksum_1(eeprom, at);
    eeprom[at + 7] = static_cast<std::uint8_t>(eeprom[at + 6] + 90);
  }
  return eeprom;
}

Bytes starship_eeprom_save() {
  // Follows Starship's include/sf64save.h (SaveFile: a 0x100-byte Save and its
  // backup; PlanetData bit fields as the port's little-endian compiler lays
  // them out, low bit first) and src/engine/fox_save.c, Save_Write: the
  // checksum from Save_Checksum after the data, stored as a native u16.
  Bytes eeprom(512, 0);
  for (std::size_t copy : {0u, 0x100u}) {
    const std::uint8_t route[16] = {
        PLAYED | NORMAL_CLEAR | NORMAL_MEDAL,                                // Corneria
        PLAYED | NORMAL_CLEAR | NORMAL_MEDAL | EXPERT_CLEAR | EXPERT_MEDAL,  // Meteo
        PLAYED | NORMAL_CLEAR,                                               // Katina
        PLAYED | NORMAL_CLEAR | NORMAL_MEDAL,                                // Fortuna
        PLAYED | NORMAL_CLEAR,                                               // Sector X
        PLAYED,                                                              // Solar
        PLAYED | NORMAL_CLEAR,                                               // Macbeth
    };
    for (std::size_t p = 0; p < 16; ++p) eeprom[copy + p] = route[p];
    eeprom[copy + 0x14] = 1;               // soundMode: headphones
    eeprom[copy + 0x15] = 99;              // musicVolume
    eeprom[copy + 0x16] = 99;              // voiceVolume
    eeprom[copy + 0x17] = 80;              // sfxVolume
    put_text(eeprom, copy + 0x18, "FOX");  // the first ranking name
    put_le(eeprom, copy + 0xFE, sf64_checksum(eeprom, copy), 2);
  }
  return eeprom;
}

}  // namespace test_support::saves
