#include <optional>
#include <string_view>

#include "progress/readers/save_bytes.hpp"
#include "progress/readers/save_cursor.hpp"
#include "progress/readers/structured_save_readers.hpp"
#include "text/ascii_case.hpp"

namespace progress {

namespace {

using Bytes = std::span<const std::uint8_t>;

// The SAVE record lies among the first records; a save that has none there
// is no OpenMW game save.
constexpr int MAX_RECORDS_SEARCHED = 8;

struct Chunk {
  Bytes tag;
  Bytes data;
};

// A record (tag, size, 8 bytes not read, data) or a sub-record (name,
// length, data) at the cursor.
Result<Chunk> take_chunk(SaveCursor& cursor, std::uint64_t skipped) {
  Chunk chunk;
  chunk.tag = TRY(take_save_bytes(cursor, 4));
  const std::uint64_t size = load_le32(TRY(take_save_bytes(cursor, 4)), 0);
  TRY(take_save_bytes(cursor, skipped));
  chunk.data = TRY(take_save_bytes(cursor, size));
  return chunk;
}

Result<Bytes> find_save_record(Bytes bytes) {
  SaveCursor cursor{.bytes = bytes};
  for (int i = 0; i < MAX_RECORDS_SEARCHED; ++i) {
    const Chunk record = TRY(take_chunk(cursor, 8));
    if (bytes_spell(record.tag, 0, "SAVE")) return record.data;
  }
  return fail("No supported OpenMW SAVE record found.");
}

// A DEPE names a content file; trailing NULs are padding. Lossy decoding
// would put U+FFFD in place of bad bytes, which never matches the ASCII name,
// so a text with bad bytes is simply no match.
bool names_morrowind_master(Bytes data) {
  while (!data.empty() && data.back() == 0) data = data.first(data.size() - 1);
  const std::string_view name(reinterpret_cast<const char*>(data.data()), data.size());
  return name.size() == 13 && is_strict_utf8(data) &&
         text::matches_name_ignore_case(name, "Morrowind.esm");
}

}  // namespace

Result<std::vector<ProgressProfile>> read_openmw_esm_save(std::span<const std::uint8_t> bytes) {
  if (!bytes_spell(bytes, 0, "TES3")) return fail("Not an OpenMW ESM save.");
  const Bytes save = TRY(find_save_record(bytes));
  bool has_master = false, has_name = false;
  std::optional<std::uint32_t> level;
  SaveCursor cursor{.bytes = save};
  while (cursor.position < save.size()) {
    const Chunk sub = TRY(take_chunk(cursor, 0));
    if (bytes_spell(sub.tag, 0, "DEPE")) {
      has_master = has_master || names_morrowind_master(sub.data);
    } else if (bytes_spell(sub.tag, 0, "PLNA")) {
      has_name = !sub.data.empty() && sub.data.size() <= 256;
    } else if (bytes_spell(sub.tag, 0, "PLLE") && sub.data.size() == 4) {
      level = load_le32(sub.data, 0);
    }
  }
  if (!level || *level < 1 || *level > 1'000) return fail("Invalid saved Morrowind level.");
  if (!has_name || !has_master)
    return fail("This OpenMW save does not identify a Morrowind character.");
  return std::vector<ProgressProfile>{{{"level", *level}}};
}

}  // namespace progress
