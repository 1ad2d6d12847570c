#include "progress/readers/save_reader.hpp"

#include "json/reader.hpp"
#include "progress/readers/save_formats.hpp"

namespace progress {

namespace {

using Profiles = Result<std::vector<ProgressProfile>>;

constexpr std::size_t MAX_JSON_SAVE_BYTES = 16'777'216;

}  // namespace

Profiles read_save_progress(std::string_view reader_id, std::span<const std::uint8_t> bytes) {
  const SaveFormat* format = find_save_format(reader_id);
  // A binary format's answer stands even when its bytes would be valid JSON.
  if (format != nullptr && format->binary != nullptr) return format->binary(bytes);
  // The limit comes before the parse, so no tree is built for an oversized file.
  if (bytes.size() > MAX_JSON_SAVE_BYTES)
    return fail("This JSON save exceeds the reader's size limit.");
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto root = json::parse(text, json::DuplicateKeys::later_wins);
  if (!root) return fail("The game is writing this save, or its JSON format is not supported yet.");
  if (format != nullptr && format->json != nullptr) return format->json(*root);
  return fail("No reviewed reader is available for this save format.");
}

void take_game_from_save_name(std::vector<ProgressProfile>& profiles, std::string_view reader_id,
                              std::string_view file_name) {
  const SaveFormat* format = find_save_format(reader_id);
  if (format == nullptr || format->game_of_file_name == nullptr) return;
  const auto game = format->game_of_file_name(file_name);
  if (!game) return;
  for (auto& profile : profiles) profile.try_emplace("gameVersion", *game);
}

}  // namespace progress
