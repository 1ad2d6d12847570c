#pragma once
// Readers of the saves that are structured documents or record streams:
// TRX containers (zlib-compressed BSON), RigelEngine profiles (MessagePack)
// and OpenMW saves (TES3 records).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "progress/readers/save_reader.hpp"

namespace progress {

Result<std::vector<ProgressProfile>> read_trx_save(std::span<const std::uint8_t> bytes);
// The game (1 to 3) a TRX save's file name gives, or nothing.
std::optional<std::uint64_t> trx_game_of_save_name(std::string_view name);
Result<std::vector<ProgressProfile>> read_rigel_profile(std::span<const std::uint8_t> bytes);
Result<std::vector<ProgressProfile>> read_openmw_esm_save(std::span<const std::uint8_t> bytes);

}  // namespace progress
