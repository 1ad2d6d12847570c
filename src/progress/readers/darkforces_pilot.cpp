#include <cstdint>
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
constexpr std::size_t NEXT_MISSION = 36;  // signed 32-bit, after the selected mission at 32

// The engine raises a pilot's next mission past every mission won, and keeps
// in each mission's byte the difficulty it was won at: Easy is 0, so a zero
// byte below the next mission is a mission done on Easy.
std::int64_t missions_won(SaveBytes record) {
  const auto next = static_cast<std::int32_t>(load_le32(record, NEXT_MISSION));
  return std::int64_t{next} - 1;
}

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
    const std::int64_t won = missions_won(record);
    for (std::size_t m = 1; m <= MISSIONS; ++m) {
      const std::uint8_t difficulty = record[40 + m];
      if (difficulty > 3) return fail("Invalid saved mission difficulty.");
      const bool done = difficulty != 0 || won >= static_cast<std::int64_t>(m);
      profile["mission" + std::to_string(m)] = done ? 1 : 0;
      if (done) ++completed;
    }
    profile["completed"] = completed;
    profiles.push_back(std::move(profile));
  }
  return profiles;
}

}  // namespace progress
