#include <vector>

#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/save_bytes.hpp"
#include "progress/readers/save_cursor.hpp"

namespace progress {

namespace {

constexpr std::uint64_t MAX_SCENARIO_RECORDS = 10'000;
constexpr std::uint64_t MAX_SCENARIO_TEXT = 512;
constexpr std::string_view TRUNCATED = "The save ends before its data is complete.";

// One record: the scenario identity, a second text, then the score fields
// (a 4-byte and an 8-byte field in version 1, two 8-byte fields in version 2),
// which only need to be there.
Status skip_scenario_record(SaveCursor& cursor, std::uint32_t version) {
  const auto identity = TRY(read_save_c_string(cursor, MAX_SCENARIO_TEXT));
  if (identity.empty()) return fail("Scenario identity is missing.");
  TRY(read_save_c_string(cursor, MAX_SCENARIO_TEXT));
  TRY(take_save_bytes(cursor, version == 1 ? 4 : 8));
  TRY(take_save_bytes(cursor, 8));
  return {};
}

}  // namespace

Result<std::vector<ProgressProfile>> read_openrct2_scores(SaveBytes bytes) {
  if (bytes.size() < 4) return fail(std::string(TRUNCATED));
  const std::uint32_t version = load_le32(bytes, 0);
  if (version != 1 && version != 2) return fail("Unsupported OpenRCT2 high-score version.");
  if (bytes.size() < 8) return fail(std::string(TRUNCATED));
  const std::uint32_t count = load_le32(bytes, 4);
  if (count > MAX_SCENARIO_RECORDS) return fail("Too many scenario records.");
  SaveCursor cursor{.bytes = bytes, .position = 8};
  for (std::uint32_t i = 0; i < count; ++i) TRY(skip_scenario_record(cursor, version));
  if (cursor.position != bytes.size()) return fail("Unexpected trailing OpenRCT2 save data.");
  return std::vector<ProgressProfile>{{{"scenarios", count}}};
}

}  // namespace progress
