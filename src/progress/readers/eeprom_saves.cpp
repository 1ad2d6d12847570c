/*
 * Reads two kinds of 512-byte EEPROM save, each with two blocks at fixed offsets. A block that
 * fails its checksum or range checks is passed over, so a file gives one or two profiles and is
 * refused when neither block passes. The size check has to come first, as it keeps the fixed
 * offsets in bounds.
 */
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/save_bytes.hpp"

namespace progress {

namespace {

constexpr std::size_t EEPROM_BYTES = 512;

// A SpaghettiKart record block: byte n holds the four cup results of class n.
bool kart_block_valid(SaveBytes block) {
  // A block of zeros gives e = 0 and would need 25 in byte 6 and 115 in byte 7, so a blank block
  // is not valid.
  const unsigned e =
      (block[0] + 2u * block[1] + 3u * block[2] + 4u * block[3] + 5u * block[4]) & 0xFF;
  return block[6] == ((e + 25) & 0xFF) && block[4] <= 3 && block[7] == ((e + 115) & 0xFF);
}

ProgressProfile kart_profile(SaveBytes block) {
  ProgressProfile profile;
  std::uint64_t golds = 0;
  for (unsigned n = 0; n < 4; ++n) {
    std::uint64_t class_golds = 0;
    for (unsigned c = 0; c < 4; ++c) {
      // Two bits per cup, cup 0 lowest: a byte of 7 gives cup 0 a 3, cup 1 a 1 and the others 0.
      const unsigned result = (block[n] >> (2 * c)) & 3;
      profile["cc" + std::to_string(n) + "cup" + std::to_string(c)] = result;
      if (result == 3) ++class_golds;
    }
    profile["cc" + std::to_string(n) + "golds"] = class_golds;
    golds += class_golds;
  }
  profile["golds"] = golds;
  return profile;
}

// The Starship copy checksum: an 8-bit XOR-rotate over bytes 0 to 253.
std::uint32_t starship_checksum(SaveBytes copy) {
  std::uint8_t c = 0;
  // The cast brings the XOR back to 8 bits so that the rotation wraps within one byte: from c = 0,
  // a byte of 0x81 gives 0x03.
  for (std::size_t i = 0; i < 254; ++i) c = std::rotl(static_cast<std::uint8_t>(c ^ copy[i]), 1);
  return c;
}

bool starship_copy_valid(SaveBytes copy) {
  // The high byte must be 0x95, so a copy of zeros fails although its checksum is 0.
  return load_le16(copy, 254) == (0x9500u | starship_checksum(copy)) && copy[20] <= 2 &&
         copy[21] <= 99 && copy[22] <= 99 && copy[23] <= 99;
}

ProgressProfile starship_profile(SaveBytes copy) {
  std::uint64_t clears = 0, medals = 0, expert = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    // A byte of 0xC8 has bits 7, 6 and 3 set and adds one to each of the three counts.
    clears += (copy[i] >> 7) & 1;
    medals += (copy[i] >> 6) & 1;
    expert += (copy[i] >> 3) & 1;
  }
  return {{"clears", clears}, {"expertMedals", expert}, {"medals", medals}};
}

}  // namespace

Result<std::vector<ProgressProfile>> read_kart_eeprom(SaveBytes bytes) {
  if (bytes.size() != EEPROM_BYTES) return fail("Expected SpaghettiKart's 512-byte EEPROM save.");
  std::vector<ProgressProfile> profiles;
  for (std::size_t at : {384, 504}) {
    const auto block = bytes.subspan(at, 8);
    if (kart_block_valid(block)) profiles.push_back(kart_profile(block));
  }
  if (profiles.empty()) return fail("The kart save checksum is invalid or unsupported.");
  return profiles;
}

Result<std::vector<ProgressProfile>> read_starship_eeprom(SaveBytes bytes) {
  if (bytes.size() != EEPROM_BYTES) return fail("Expected a 512-byte Starship EEPROM save.");
  std::vector<ProgressProfile> profiles;
  for (std::size_t at : {0, 256}) {
    const auto copy = bytes.subspan(at, 256);
    if (starship_copy_valid(copy)) profiles.push_back(starship_profile(copy));
  }
  if (profiles.empty())
    return fail("The Starship save checksum is invalid or the format is unsupported.");
  return profiles;
}

}  // namespace progress
