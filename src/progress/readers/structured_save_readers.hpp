#pragma once
// Readers of the saves that are structured documents or record streams:
// TRX containers (zlib-compressed BSON), RigelEngine profiles (MessagePack)
// and OpenMW saves (TES3 records).
#include <span>
#include <vector>

#include "progress/readers/save_reader.hpp"

namespace progress {

Result<std::vector<ProgressProfile>> read_trx_save(std::span<const std::uint8_t> bytes);
Result<std::vector<ProgressProfile>> read_rigel_profile(std::span<const std::uint8_t> bytes);
Result<std::vector<ProgressProfile>> read_openmw_esm_save(std::span<const std::uint8_t> bytes);

}  // namespace progress
