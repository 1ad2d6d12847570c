#pragma once
// Readers of the saves with a fixed binary layout. Each checks the file's
// size, its signature or checksum and the range of every value it reports,
// and refuses the file with one sentence naming the game otherwise.
#include <span>
#include <vector>

#include "progress/readers/save_reader.hpp"

namespace progress {

using SaveBytes = std::span<const std::uint8_t>;

// 128 KiB Majora's Mask flash image: one profile per valid 8 KiB slot.
Result<std::vector<ProgressProfile>> read_mm_flash_save(SaveBytes bytes);
// 512-byte SpaghettiKart EEPROM: one profile per valid record block.
Result<std::vector<ProgressProfile>> read_kart_eeprom(SaveBytes bytes);
// 512-byte Starship EEPROM: one profile per valid copy.
Result<std::vector<ProgressProfile>> read_starship_eeprom(SaveBytes bytes);
// 768-byte UData.bin of the RSDK engines.
Result<std::vector<ProgressProfile>> read_rsdk_udata(SaveBytes bytes);
// 1,024-byte Achievements.bin of Sonic Mania.
Result<std::vector<ProgressProfile>> read_mania_achievements(SaveBytes bytes);
// Dark Forces pilot file: one profile per used pilot record.
Result<std::vector<ProgressProfile>> read_darkforces_pilot(SaveBytes bytes);
Result<std::vector<ProgressProfile>> read_cavestory_profile(SaveBytes bytes);
// OpenRCT2 highscores.dat.
Result<std::vector<ProgressProfile>> read_openrct2_scores(SaveBytes bytes);

}  // namespace progress
