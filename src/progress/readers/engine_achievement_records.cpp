// The achievement records of the RSDK engines: UData.bin (Sonic CD, Sonic 1
// and 2) and Sonic Mania's Achievements.bin, arrays of 32-bit values.
#include <string>
#include <vector>

#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/save_bytes.hpp"

namespace progress {

Result<std::vector<ProgressProfile>> read_rsdk_udata(SaveBytes bytes) {
  if (bytes.size() != 768)
    return fail("Expected the engine's 768-byte UData.bin achievement record.");
  ProgressProfile profile;
  std::uint64_t complete = 0;
  // The 64 values fill the first 256 bytes; the remaining 512 are not examined.
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint32_t value = load_le32(bytes, 4 * i);
    if (value > 100) return fail("Unsupported native achievement value.");
    profile["native" + std::to_string(i)] = value;
    // Lower values are still reported one by one but do not count: a 99 appears under its own key
    // and leaves nativeCount unchanged.
    if (value == 100) ++complete;
  }
  profile["nativeCount"] = complete;
  return std::vector<ProgressProfile>{std::move(profile)};
}

Result<std::vector<ProgressProfile>> read_mania_achievements(SaveBytes bytes) {
  if (bytes.size() != 1'024) return fail("Expected the engine's 1024-byte Achievements.bin file.");
  ProgressProfile profile;
  // Here the 256 values cover the whole file. Each is 0 or 1, a single other value refuses the
  // file, and no total is reported as read_rsdk_udata does.
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint32_t value = load_le32(bytes, 4 * i);
    if (value > 1) return fail("Unsupported Sonic Mania achievement value.");
    profile["native" + std::to_string(i)] = value;
  }
  return std::vector<ProgressProfile>{std::move(profile)};
}

}  // namespace progress
