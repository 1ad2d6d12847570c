/*
 * Turns the parsed saves of five games into progress profiles. Each reader first checks that the
 * document is of a kind and version it supports, then fetches numbers through
 * read_json_int_in_range, where the first missing or out-of-range field ends the read. Some fields
 * are checked and not reported, purely to refuse documents outside the supported form.
 * read_2ship_save can return two profiles, the others return one.
 */
#include "progress/readers/json_save_readers.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "progress/readers/json_fields.hpp"

namespace progress {

namespace {

constexpr std::uint64_t U32_MAX = 0xFFFF'FFFF;

bool is_text(const json::Value* value, std::string_view text) {
  // The null and kind tests must come before get_ref, which needs an existing string.
  return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == text;
}

bool is_true(const json::Value* value) {
  // A missing flag counts as not set, and so does a 1 or the text "true".
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

// A slot is initialised when the unsigned integers of its `newf` array,
// other elements passed over, spell "ZELDA3".
bool spells_zelda3(const json::Value& newf) {
  constexpr std::array<std::uint64_t, 6> ZELDA3 = {90, 69, 76, 68, 65, 51};
  std::size_t matched = 0;
  for (const auto& element : newf) {
    if (!element.is_number_unsigned()) continue;
    // The size test comes first to keep the index in bounds: a seventh unsigned integer, even a 0,
    // fails the slot instead of reading past the six codes.
    if (matched == ZELDA3.size() || element.get<std::uint64_t>() != ZELDA3[matched]) return false;
    ++matched;
  }
  return matched == ZELDA3.size();
}

Result<ProgressProfile> read_2ship_section(const json::Value& section) {
  const json::Value* newf = find_json_pointer(section, "/playerData/newf");
  if (newf == nullptr || !newf->is_array()) return fail("Missing Majora's Mask save identity.");
  // Tested before the numbers, so an empty slot is reported as such and not as a bad field.
  if (!spells_zelda3(*newf)) return fail("This Majora's Mask slot is not initialized.");
  const auto quest_items =
      TRY(read_json_int_in_range(section, "/inventory/questItems", 0, U32_MAX));
  // At 16 per heart this allows 1 to 20 hearts.
  const auto health = TRY(read_json_int_in_range(section, "/playerData/healthCapacity", 16, 320));
  return ProgressProfile{{"healthCapacity", health}, {"questItems", quest_items}};
}

}  // namespace

Result<std::vector<ProgressProfile>> read_paperboat_save(const json::Value& root) {
  if (!is_text(find_member(root, "magicString"), "Mario Story 006"))
    return fail("Not a PaperBoat / Paper Mario save.");
  // The slot and version are only checked; their values are dropped.
  TRY(read_json_int_in_range(root, "/saveSlot", 0, 3));
  TRY(read_json_int_in_range(root, "/majorVersion", 0, 1));
  const auto level = TRY(read_json_int_in_range(root, "/player/level", 1, 27));
  const auto spirits = TRY(read_json_int_in_range(root, "/summary/spiritsRescued", 0, 7));
  return std::vector<ProgressProfile>{{{"level", level}, {"spirits", spirits}}};
}

Result<std::vector<ProgressProfile>> read_soh_save(const json::Value& root) {
  TRY(read_json_int_in_range(root, "/version", 1, 1));
  TRY(read_json_int_in_range(root, "/sections/base/version", 1, 4));
  // The pointers below start from this node, so their error messages name "/inventory/gsTokens"
  // without the "/sections/base/data" prefix.
  const json::Value* data = find_json_pointer(root, "/sections/base/data");
  if (data == nullptr) return fail("Missing Ship of Harkinian base save.");
  // One heart (16) is a real value: the randomizer's starting hearts and
  // permanent heart loss both go that low.
  TRY(read_json_int_in_range(*data, "/healthCapacity", 16, 320));
  const auto equipment = TRY(read_json_int_in_range(*data, "/inventory/equipment", 0, 65'535));
  const auto quest_items = TRY(read_json_int_in_range(*data, "/inventory/questItems", 0, U32_MAX));
  const auto tokens = TRY(read_json_int_in_range(*data, "/inventory/gsTokens", 0, 100));
  return std::vector<ProgressProfile>{
      {{"equipment", equipment}, {"questItems", quest_items}, {"skulltulas", tokens}}};
}

Result<std::vector<ProgressProfile>> read_dfu_save(const json::Value& root) {
  if (!is_text(find_json_pointer(root, "/header/description"), "Daggerfall Unity Save Game v1"))
    return fail("Not a supported Daggerfall Unity save.");
  // The name is required but not reported. Its limit of 256 is in bytes, so accented letters use
  // up more of it.
  const json::Value* name = find_json_pointer(root, "/playerData/playerEntity/name");
  if (name == nullptr || !name->is_string() || name->get_ref<const std::string&>().empty() ||
      name->get_ref<const std::string&>().size() > 256)
    return fail("Missing Daggerfall character identity.");
  const auto level = TRY(read_json_int_in_range(root, "/playerData/playerEntity/level", 1, 100));
  return std::vector<ProgressProfile>{{{"level", level}}};
}

Result<std::vector<ProgressProfile>> read_2ship_save(const json::Value& root) {
  TRY(read_json_int_in_range(root, "/version", 4, 8));
  std::vector<ProgressProfile> profiles;
  for (std::string_view pointer : {"/newCycleSave/save/saveInfo", "/owlSave/save/saveInfo"}) {
    const json::Value* section = find_json_pointer(root, pointer);
    // An absent section is skipped, but one that is present and invalid refuses the whole save,
    // even if the other section is good.
    if (section == nullptr) continue;
    profiles.push_back(TRY(read_2ship_section(*section)));
  }
  if (profiles.empty()) return fail("No supported new-cycle or owl-save section found.");
  return profiles;
}

Result<std::vector<ProgressProfile>> read_ghost_save(const json::Value& root) {
  TRY(read_json_int_in_range(root, "/version", 1, 2));
  // Saves without these flags pass, as is_true takes a missing value for false.
  if (is_true(find_json_pointer(root, "/shipSaveData/features/rando")) ||
      is_true(find_json_pointer(root, "/shipSaveData/achievementSaveData/cheated")))
    return fail(
        "Randomizer and game-marked cheated Ghostship saves are not supported by these "
        "standard-game goals.");
  const json::Value* courses = find_member(root, "courseStars");
  if (courses == nullptr || !courses->is_object())
    return fail("Missing Ghostship course-star data.");
  // The limit of 26 entries includes the two that the loop below skips.
  if (find_member(*courses, "BOB") == nullptr || courses->size() > 26)
    return fail("Unsupported Ghostship course table.");
  const auto flags = TRY(read_json_int_in_range(root, "/flags", 0, U32_MAX));
  // Castle stars sit in bits 24 to 30 of the flags; bit 31 is no star.
  std::uint64_t stars = std::popcount(flags & 0x7F00'0000u);
  for (const auto& [key, value] : json::members(*courses)) {
    // Skipped before the type check, so these two may hold any value.
    if (key == "CG" || key == "CAKE_END") continue;
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 255)
      return fail("Invalid course-star bitfield.");
    // Bit 7 passes the range check above but is no star: 255 adds 7.
    stars += std::popcount(value.get<std::uint64_t>() & 0x7Fu);
  }
  // The per-course checks do not bound the total: 26 counted courses of 7 stars and 7 castle stars
  // would make 189.
  if (stars > 120) return fail("This is not a supported standard 120-star save.");
  return std::vector<ProgressProfile>{{{"stars", stars}}};
}

}  // namespace progress
