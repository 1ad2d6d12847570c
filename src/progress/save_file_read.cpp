#include "progress/save_file_read.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "text/sha256.hpp"

namespace progress {
namespace {

// The sizes a fixed-layout format can have; a reader without rows takes any
// size from 1 byte to MAX_SAVE_FILE_BYTES.
struct SizeRange {
  std::string_view reader_id;
  std::uint64_t from;
  std::uint64_t to;  // inclusive
};

constexpr std::array<SizeRange, 10> FORMAT_SIZES = {{
    {"mm-flash", 131'072, 131'072},
    {"rsdk-udata", 768, 768},
    {"kart-eeprom", 512, 512},
    {"starship-eeprom", 512, 512},
    {"darkforces-pilot", 14'943, 14'943},
    {"cavestory-profile", 1'540, 1'600},
    {"mania-achievements", 1'024, 1'024},
    {"opengoal-bank", 67'584, 67'584},
    {"opengoal-bank", 124'928, 124'928},
    {"opengoal-bank", 133'120, 133'120},
}};

// Folders, links, devices and pipes are no save files.
bool is_readable_kind(const platform::FileMetadata& meta) {
  return meta.kind == platform::EntryKind::file && meta.size > 0 &&
         meta.size <= MAX_SAVE_FILE_BYTES;
}

}  // namespace

bool accepts_save_size(std::string_view reader_id, std::uint64_t size) {
  bool has_rows = false;
  for (const auto& range : FORMAT_SIZES) {
    if (range.reader_id != reader_id) continue;
    has_rows = true;
    if (size >= range.from && size <= range.to) return true;
  }
  return !has_rows && size >= 1 && size <= MAX_SAVE_FILE_BYTES;
}

Result<const SaveReadRecord*> read_save_file(const platform::FileSystem& files,
                                             const std::filesystem::path& path,
                                             std::string_view reader_id, SaveReadCache& cache,
                                             const SaveReader& reader) {
  const auto before = files.metadata(path, platform::Links::not_followed);
  if (!before) return fail(std::string(SAVE_FILE_UNAVAILABLE));
  if (!is_readable_kind(*before)) return fail(std::string(SAVE_NOT_READABLE_KIND));
  if (!accepts_save_size(reader_id, before->size)) return fail(std::string(SAVE_SIZE_MISMATCH));

  if (const auto cached = cache.find(path);
      cached != cache.end() && cached->second.reader_id == reader_id &&
      cached->second.modified == before->modified && cached->second.size == before->size)
    return &cached->second;

  // One byte more than the size shows a file that grew while it was read.
  auto bytes = files.read_at_most(path, before->size + 1);
  if (!bytes)
    return fail(std::string(bytes.error() == platform::ReadStep::open ? SAVE_OPEN_FAILED
                                                                      : SAVE_READ_FAILED));
  const auto after = files.metadata(path, platform::Links::followed);
  if (!after) return fail(std::string(SAVE_CHANGED));
  if (after->size != before->size || after->modified != before->modified ||
      bytes->size() != before->size)
    return fail(std::string(SAVE_BEING_WRITTEN));

  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  auto result = reader(reader_id, std::span(data, bytes->size()));
  if (result) take_game_from_save_name(*result, reader_id, path.filename().string());
  SaveReadRecord record{std::move(result), std::string(reader_id), runtime::sha256_hex(*bytes),
                        before->modified, before->size};
  auto& stored = cache[path];
  stored = std::move(record);
  return &stored;
}

}  // namespace progress
