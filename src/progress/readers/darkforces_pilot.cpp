#include <string>
#include <vector>

#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/save_bytes.hpp"

namespace progress {

namespace {

constexpr std::size_t PILOT_FILE_BYTES = 14'943;
constexpr std::size_t PILOT_RECORDS = 14;
constexpr std::size_t RECORD_BYTES = 1'067;
constexpr std::size_t FIRST_RECORD = 5;
constexpr std::size_t MISSIONS = 14;

}  // namespace

Result<std::vector<ProgressProfile>> read_darkforces_pilot(SaveBytes bytes) {
  if (bytes.size() != PILOT_FILE_BYTES || !bytes_spell(bytes, 0, "PCF") || bytes[3] != 0x12 ||
      bytes[4] != 0x0E)
    return fail("Unsupported Dark Forces pilot-file header or length.");
  std::vector<ProgressProfile> profiles;
  for (std::size_t r = 0; r < PILOT_RECORDS; ++r) {
    const auto record = bytes.subspan(FIRST_RECORD + RECORD_BYTES * r, RECORD_BYTES);
    if (record[0] == 0) continue;  // an unused pilot
    ProgressProfile profile;
    std::uint64_t completed = 0;
    for (std::size_t m = 1; m <= MISSIONS; ++m) {
      const std::uint8_t difficulty = record[40 + m];
      if (difficulty > 3) return fail("Invalid saved mission difficulty.");
      profile["mission" + std::to_string(m)] = difficulty;
      if (difficulty != 0) ++completed;
    }
    profile["completed"] = completed;
    profiles.push_back(std::move(profile));
  }
  return profiles;
}

}  // namespace progress
