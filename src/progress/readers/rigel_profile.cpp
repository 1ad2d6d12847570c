#include <string>

#include "progress/readers/json_fields.hpp"
#include "progress/readers/messagepack_reader.hpp"
#include "progress/readers/structured_save_readers.hpp"

namespace progress {

namespace {

constexpr std::size_t MAX_RIGEL_SAVE_SLOTS = 8;

}  // namespace

// A MessagePack map with `saveSlots` (up to eight slots, each nil or a map
// with `episode` and `level`) and `highScoreLists`.
Result<std::vector<ProgressProfile>> read_rigel_profile(std::span<const std::uint8_t> bytes) {
  const auto root = TRY(read_messagepack_save(bytes));
  const json::Value* slots = find_member(root, "saveSlots");
  if (slots == nullptr || !slots->is_array() || slots->size() > MAX_RIGEL_SAVE_SLOTS)
    return fail("Not a supported RigelEngine profile.");
  const json::Value* scores = find_member(root, "highScoreLists");
  if (scores == nullptr || !scores->is_array())
    return fail("Missing RigelEngine profile identity.");
  std::vector<ProgressProfile> profiles;
  for (const auto& slot : *slots) {
    if (slot.is_null()) continue;  // an empty slot
    const auto episode = TRY(read_json_int_in_range(slot, "/episode", 0, 3));
    const auto level = TRY(read_json_int_in_range(slot, "/level", 0, 7));
    profiles.push_back({{"episode" + std::to_string(episode) + "Level", level}});
  }
  return profiles;
}

}  // namespace progress
