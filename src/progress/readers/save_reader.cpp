#include "progress/readers/save_reader.hpp"

#include <array>
#include <utility>

#include "json/reader.hpp"
#include "progress/readers/fixed_layout_readers.hpp"
#include "progress/readers/json_save_readers.hpp"
#include "progress/readers/ports/port_save_readers.hpp"
#include "progress/readers/structured_save_readers.hpp"

namespace progress {

namespace {

using Profiles = Result<std::vector<ProgressProfile>>;
using BinaryReader = Profiles (*)(std::span<const std::uint8_t>);
using JsonReader = Profiles (*)(const json::Value&);

constexpr std::size_t MAX_JSON_SAVE_BYTES = 16'777'216;

constexpr std::array<std::pair<std::string_view, BinaryReader>, 13> BINARY_READERS = {{
    {"mm7-lod", ports::read_mm7_lod_save},
    {"trx-bson", read_trx_save},
    {"mm-flash", read_mm_flash_save},
    {"rsdk-udata", read_rsdk_udata},
    {"openmw-esm", read_openmw_esm_save},
    {"kart-eeprom", read_kart_eeprom},
    {"rigel-msgpack", read_rigel_profile},
    {"opengoal-bank", ports::read_opengoal_banks},
    {"openrct2-scores", read_openrct2_scores},
    {"starship-eeprom", read_starship_eeprom},
    {"darkforces-pilot", read_darkforces_pilot},
    {"cavestory-profile", read_cavestory_profile},
    {"mania-achievements", read_mania_achievements},
}};

constexpr std::array<std::pair<std::string_view, JsonReader>, 5> JSON_READERS = {{
    {"paperboat-json", read_paperboat_save},
    {"soh-json", read_soh_save},
    {"dfu-json", read_dfu_save},
    {"2ship-json", read_2ship_save},
    {"ghost-json", read_ghost_save},
}};

template <class Reader, std::size_t N>
Reader find_reader(const std::array<std::pair<std::string_view, Reader>, N>& table,
                   std::string_view id) {
  for (const auto& [name, reader] : table)
    if (name == id) return reader;
  return nullptr;
}

}  // namespace

Profiles read_save_progress(std::string_view reader_id, std::span<const std::uint8_t> bytes) {
  // A binary format's answer stands even when its bytes would be valid JSON.
  if (const auto reader = find_reader(BINARY_READERS, reader_id)) return reader(bytes);
  // The limit comes before the parse, so no tree is built for an oversized file.
  if (bytes.size() > MAX_JSON_SAVE_BYTES)
    return fail("This JSON save exceeds the reader's size limit.");
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto root = json::parse(text, json::DuplicateKeys::later_wins);
  if (!root) return fail("The game is writing this save, or its JSON format is not supported yet.");
  if (const auto reader = find_reader(JSON_READERS, reader_id)) return reader(*root);
  return fail("No reviewed reader is available for this save format.");
}

void take_game_from_save_name(std::vector<ProgressProfile>& profiles, std::string_view reader_id,
                              std::string_view file_name) {
  if (reader_id != "trx-bson") return;
  const auto game = trx_game_of_save_name(file_name);
  if (!game) return;
  for (auto& profile : profiles) profile.try_emplace("gameVersion", *game);
}

}  // namespace progress
