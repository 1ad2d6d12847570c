/*
 * Scans a 128 KiB flash image slot by slot and turns each slot with the marker text, a matching
 * checksum and a health value in range into a profile. The image is tried as given first; only
 * when no slot passes is a copy with reversed words scanned the same way. A successful result
 * therefore holds at least one profile.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/save_bytes.hpp"

namespace progress {

namespace {

constexpr std::size_t FLASH_BYTES = 131'072;
constexpr std::size_t SLOT_BYTES = 8'192;
constexpr std::size_t SLOT_COUNT = FLASH_BYTES / SLOT_BYTES;
constexpr std::size_t CHECKSUM_AT = 4'106;
// Check B sums a whole save block, which runs past the slot into the next
// ones; the last slot has no room for it.
constexpr std::size_t BLOCK_B_BYTES = 15'520;

std::uint32_t byte_sum(SaveBytes bytes) {
  std::uint32_t sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  return sum & 0xFFFF;
}

bool checksum_matches(SaveBytes image, std::size_t slot) {
  const std::uint32_t stored = load_be16(image, slot + CHECKSUM_AT);
  if (byte_sum(image.subspan(slot, CHECKSUM_AT)) == stored) return true;
  // Slot 15 starts at 122,880 and leaves 8,192 bytes, so only the shorter sum can accept it; slot
  // 14 still has 16,384.
  if (image.size() - slot < BLOCK_B_BYTES) return false;
  // The checksum's own two bytes lie inside the block and are taken out again. The sum is already
  // cut to 16 bits, so this can wrap: 5 - 17 gives 0xFFFFFFF4, which the mask below turns into
  // 0xFFF4, correct modulo 65,536.
  const std::uint32_t block = byte_sum(image.subspan(slot, BLOCK_B_BYTES)) -
                              image[slot + CHECKSUM_AT] - image[slot + CHECKSUM_AT + 1];
  return (block & 0xFFFF) == stored;
}

std::vector<ProgressProfile> read_valid_slots(SaveBytes image) {
  std::vector<ProgressProfile> profiles;
  for (std::size_t k = 0; k < SLOT_COUNT; ++k) {
    const std::size_t slot = k * SLOT_BYTES;
    if (!bytes_spell(image, slot + 36, "ZELDA3") || !checksum_matches(image, slot)) continue;
    const std::uint32_t health = load_be16(image, slot + 52);
    if (health < 48 || health > 320) continue;
    profiles.push_back({{"healthCapacity", health}, {"questItems", load_be32(image, slot + 188)}});
  }
  return profiles;
}

}  // namespace

Result<std::vector<ProgressProfile>> read_mm_flash_save(SaveBytes bytes) {
  if (bytes.size() != FLASH_BYTES)
    return fail(
        "Expected a 128 KiB Majora's Mask flash save; ROMs and save states are not supported.");
  if (auto profiles = read_valid_slots(bytes); !profiles.empty()) return profiles;
  // Some emulators store the flash with every 32-bit word byte-reversed.
  std::vector<std::uint8_t> reversed(bytes.begin(), bytes.end());
  for (std::size_t i = 0; i < reversed.size(); i += 4)
    std::reverse(reversed.begin() + static_cast<std::ptrdiff_t>(i),
                 reversed.begin() + static_cast<std::ptrdiff_t>(i + 4));
  if (auto profiles = read_valid_slots(reversed); !profiles.empty()) return profiles;
  return fail("No initialized Majora's Mask save with a valid game checksum was found.");
}

}  // namespace progress
