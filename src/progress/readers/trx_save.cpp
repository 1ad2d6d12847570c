#include "progress/readers/bson_reader.hpp"
#include "progress/readers/json_fields.hpp"
#include "progress/readers/save_bytes.hpp"
#include "progress/readers/structured_save_readers.hpp"
#include "text/zlib_inflate.hpp"

namespace progress {

namespace {

constexpr std::size_t TRX_HEADER_BYTES = 16;

}  // namespace

// A 16-byte header (magic, format version, compressed and uncompressed
// sizes) followed by a zlib stream of one BSON document.
Result<std::vector<ProgressProfile>> read_trx_save(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < TRX_HEADER_BYTES ||
      !(bytes_spell(bytes, 0, "TRXS") || bytes_spell(bytes, 0, "T1MB") ||
        bytes_spell(bytes, 0, "T2XB")))
    return fail("Not a reviewed TRX save format.");
  const std::uint32_t version = load_le16(bytes, 6);
  if (version < 13 || version > 23) return fail("This TRX save version has not been reviewed.");
  const std::uint64_t compressed = load_le32(bytes, 8);
  const std::uint64_t declared = load_le32(bytes, 12);
  if (compressed > MAX_BSON_DOCUMENT_BYTES || declared > MAX_BSON_DOCUMENT_BYTES)
    return fail("TRX save exceeds decompression limits.");
  if (TRX_HEADER_BYTES + compressed > bytes.size()) return fail("TRX save is incomplete.");
  // One byte past the declared size is enough to tell that the stream is longer.
  const auto document =
      runtime::inflate_zlib(bytes.subspan(TRX_HEADER_BYTES, compressed), declared + 1);
  if (!document) return fail("TRX save compression is invalid.");
  if (document->size() != declared)
    return fail("TRX decompressed length did not match its header.");
  const auto root = TRY(read_bson_save(*document));
  const auto game_version = TRY(read_json_int_in_range(root, "/misc/game_version", 1, 3));
  const auto level = TRY(read_json_int_in_range(root, "/level_num", 0, 100));
  const json::Value* title = find_member(root, "level_title");
  if (title == nullptr || !title->is_string()) return fail("TRX level identity is missing.");
  return std::vector<ProgressProfile>{{{"gameVersion", game_version}, {"level", level}}};
}

}  // namespace progress
