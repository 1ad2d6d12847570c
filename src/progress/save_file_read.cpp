/*
 * Turns one save path into a cached record through checks in a fixed order: metadata, size rules,
 * cache lookup, read, second metadata look, reader. Size and modification time must be the same
 * before and after the read, so a record describes one settled state of the file. Refusals up to
 * that point leave the cache untouched, while a reader's own failure is stored and returned as a
 * record.
 */
#include "progress/save_file_read.hpp"

#include <algorithm>
#include <utility>

#include "progress/readers/save_formats.hpp"
#include "text/sha256.hpp"

namespace progress {
namespace {

// Folders, links, devices and pipes are no save files.
bool is_readable_kind(const platform::FileMetadata& meta) {
  return meta.kind == platform::EntryKind::file && meta.size > 0 &&
         meta.size <= MAX_SAVE_FILE_BYTES;
}

}  // namespace

bool accepts_save_size(std::string_view reader_id, std::uint64_t size) {
  const SaveFormat* format = find_save_format(reader_id);
  if (format == nullptr || format->sizes.empty()) return size >= 1 && size <= MAX_SAVE_FILE_BYTES;
  return std::ranges::any_of(format->sizes, [size](const SizeRange& range) {
    return size >= range.from && size <= range.to;
  });
}

Result<const SaveReadRecord*> read_save_file(const platform::FileSystem& files,
                                             const std::filesystem::path& path,
                                             std::string_view reader_id, SaveReadCache& cache,
                                             const SaveReader& reader) {
  const auto before = files.metadata(path, platform::Links::not_followed);
  if (!before) return fail(std::string(SAVE_FILE_UNAVAILABLE));
  if (!is_readable_kind(*before)) return fail(std::string(SAVE_NOT_READABLE_KIND));
  if (!accepts_save_size(reader_id, before->size)) return fail(std::string(SAVE_SIZE_MISMATCH));

  // A record made with another reader id is no hit, even for an unchanged file, and is replaced
  // below.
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
  // For a size of 1000, up to 1001 bytes are asked for: getting 1001 means the file grew and 999
  // that it shrank, and both are refused even when the times agree.
  if (after->size != before->size || after->modified != before->modified ||
      bytes->size() != before->size)
    return fail(std::string(SAVE_BEING_WRITTEN));

  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  auto result = reader(reader_id, std::span(data, bytes->size()));
  // The name is applied before the record is stored, so a later cache hit returns profiles already
  // completed.
  if (result) take_game_from_save_name(*result, reader_id, path.filename().string());
  SaveReadRecord record{std::move(result), std::string(reader_id), text::sha256_hex(*bytes),
                        before->modified, before->size};
  // Map entries stay in place when others are added, so the returned pointer lasts until this
  // entry is erased; reading the same path again overwrites the record behind it.
  auto& stored = cache[path];
  stored = std::move(record);
  return &stored;
}

}  // namespace progress
