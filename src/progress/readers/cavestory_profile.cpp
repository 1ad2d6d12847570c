/*
 * Checks the length and two text markers of a Cave Story profile, then reports its maximum life
 * and the weapons found in eight slots.
 */
#include <string>
#include <vector>

#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/save_bytes.hpp"

namespace progress {

Result<std::vector<ProgressProfile>> read_cavestory_profile(SaveBytes bytes) {
  if (bytes.size() < 1'540 || bytes.size() > 1'600 ||
      !(bytes_spell(bytes, 0, "Do041115") || bytes_spell(bytes, 0, "Do041220")) ||
      !bytes_spell(bytes, 536, "FLAG"))
    return fail("Unsupported Cave Story profile signature or length.");
  const std::uint32_t max_life = load_le16(bytes, 28);
  if (max_life < 3 || max_life > 999) return fail("Invalid Cave Story maximum life.");
  ProgressProfile profile{{"maxLife", max_life}};
  for (std::size_t s = 0; s < 8; ++s) {
    // The last slot, s = 7, starts at 196, well within the minimum length checked above.
    const std::size_t slot = 56 + 20 * s;
    const std::uint32_t weapon = load_le32(bytes, slot);
    if (weapon > 13 || load_le32(bytes, slot + 4) > 3)
      return fail("Unsupported Cave Story weapon data.");
    // A weapon in no slot gets no key at all, rather than a 0.
    if (weapon != 0) profile["weapon" + std::to_string(weapon)] = 1;
  }
  return std::vector<ProgressProfile>{std::move(profile)};
}

}  // namespace progress
