#pragma once
// BSON documents and TRX save containers for the save reader tests.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/saves/save_bytes.hpp"

namespace test_support::saves {

// Elements in the order added; bytes() frames them with the length and the
// terminator. Arrays are documents whose keys the caller gives ("0", "1", …).
class BsonDocument {
 public:
  BsonDocument& add_double(std::string_view key, double value);
  BsonDocument& add_string(std::string_view key, std::string_view value);
  BsonDocument& add_document(std::string_view key, const BsonDocument& value);
  BsonDocument& add_array(std::string_view key, const BsonDocument& value);
  BsonDocument& add_bool(std::string_view key, bool value);
  BsonDocument& add_null(std::string_view key);
  BsonDocument& add_int32(std::string_view key, std::int32_t value);
  BsonDocument& add_int64(std::string_view key, std::int64_t value);
  // Any element type with the value bytes as given.
  BsonDocument& add_raw(std::uint8_t type, std::string_view key, const Bytes& value);

  Bytes bytes() const;

 private:
  Bytes elements_;
};

// An array document of `count` zero int32 elements, keys "0", "1", ….
BsonDocument bson_int_array(std::size_t count);

// The document of a TRX save: `/misc/game_version`, `/level_num`, `level_title`.
BsonDocument trx_document(std::int32_t game_version = 1, std::int32_t level = 4,
                          std::string_view title = "Caves");

struct TrxSave {
  std::string magic = "T1MB";
  std::uint16_t version = 13;
  Bytes document = trx_document().bytes();
  // Header fields as written; by default the real compressed and document sizes.
  std::optional<std::uint32_t> compressed_size;
  std::optional<std::uint32_t> uncompressed_size;
  // Cuts the zlib stream to this many bytes (the header still declares `compressed_size`).
  std::optional<std::size_t> cut_stream_to;

  Bytes bytes() const;
};

// The zlib stream (compress2) of the bytes.
Bytes zlib_compress(const Bytes& bytes);

}  // namespace test_support::saves
