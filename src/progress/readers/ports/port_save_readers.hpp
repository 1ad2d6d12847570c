#pragma once
// The save readers of two ports: OpenEnroth's Might and Magic VII save
// archive (a LOD archive) and the OpenGOAL save banks of the three Jak games.
#include <span>
#include <vector>

#include "progress/readers/save_reader.hpp"

namespace progress::ports {

Result<std::vector<ProgressProfile>> read_mm7_lod_save(std::span<const std::uint8_t> bytes);
Result<std::vector<ProgressProfile>> read_opengoal_banks(std::span<const std::uint8_t> bytes);

}  // namespace progress::ports
