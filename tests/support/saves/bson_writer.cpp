/*
 * Writes BSON documents element by element and packs them into compressed save containers. The
 * typed add methods encode only their value and leave the type byte and key to add_raw, which
 * appends to one flat buffer. bytes() adds the frame to a copy, so a document can grow further
 * afterwards, while one already nested elsewhere stays as it was when added.
 */
#include "support/saves/bson_writer.hpp"

#include <zlib.h>

#include <bit>
#include <stdexcept>

namespace test_support::saves {

// Nothing is checked: a repeated key is written twice, and a value may disagree with its type.
BsonDocument& BsonDocument::add_raw(std::uint8_t type, std::string_view key, const Bytes& value) {
  elements_.push_back(type);
  append_text(elements_, key);
  elements_.push_back(0);
  elements_.insert(elements_.end(), value.begin(), value.end());
  return *this;
}

BsonDocument& BsonDocument::add_double(std::string_view key, double value) {
  Bytes v;
  append_le(v, std::bit_cast<std::uint64_t>(value), 8);
  return add_raw(0x01, key, v);
}

BsonDocument& BsonDocument::add_string(std::string_view key, std::string_view value) {
  Bytes v;
  // The length counts the closing zero: "Caves" is written as 6, five letters and a 0.
  append_le(v, value.size() + 1, 4);
  append_text(v, value);
  v.push_back(0);
  return add_raw(0x02, key, v);
}

BsonDocument& BsonDocument::add_document(std::string_view key, const BsonDocument& value) {
  return add_raw(0x03, key, value.bytes());
}

BsonDocument& BsonDocument::add_array(std::string_view key, const BsonDocument& value) {
  return add_raw(0x04, key, value.bytes());
}

BsonDocument& BsonDocument::add_bool(std::string_view key, bool value) {
  return add_raw(0x08, key, Bytes{std::uint8_t(value ? 1 : 0)});
}

BsonDocument& BsonDocument::add_null(std::string_view key) {
  return add_raw(0x0A, key, {});
}

BsonDocument& BsonDocument::add_int32(std::string_view key, std::int32_t value) {
  Bytes v;
  append_le(v, static_cast<std::uint32_t>(value), 4);
  return add_raw(0x10, key, v);
}

BsonDocument& BsonDocument::add_int64(std::string_view key, std::int64_t value) {
  Bytes v;
  append_le(v, static_cast<std::uint64_t>(value), 8);
  return add_raw(0x12, key, v);
}

Bytes BsonDocument::bytes() const {
  Bytes out;
  // The length covers itself (4 bytes) and the terminator (1), so an empty document is 5 bytes
  // long.
  append_le(out, elements_.size() + 5, 4);
  out.insert(out.end(), elements_.begin(), elements_.end());
  out.push_back(0);
  return out;
}

BsonDocument bson_int_array(std::size_t count) {
  BsonDocument array;
  for (std::size_t i = 0; i < count; ++i) array.add_int32(std::to_string(i), 0);
  return array;
}

BsonDocument trx_document(std::int32_t game_version, std::int32_t level, std::string_view title) {
  BsonDocument misc;
  misc.add_int32("game_version", game_version);
  BsonDocument document;
  document.add_document("misc", misc)
      .add_int32("level_num", level)
      .add_string("level_title", title);
  return document;
}

Bytes zlib_compress(const Bytes& bytes) {
  // compressBound gives the worst case; compress2 then puts the real length into size, and the
  // resize below trims to it.
  uLongf size = compressBound(bytes.size());
  Bytes out(size);
  if (compress2(out.data(), &size, bytes.data(), bytes.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

// With a four-letter magic the header takes 4 + 2 + 2 + 4 + 4 = 16 bytes, and the stream follows.
Bytes TrxSave::bytes() const {
  Bytes stream = zlib_compress(document);
  Bytes out;
  append_text(out, magic);
  append_le(out, 0, 2);
  append_le(out, version, 2);
  append_le(out, compressed_size.value_or(static_cast<std::uint32_t>(stream.size())), 4);
  append_le(out, uncompressed_size.value_or(static_cast<std::uint32_t>(document.size())), 4);
  // Comes after the header is written, so the default compressed size still counts the whole
  // stream. A value above the stream's length lengthens it with zeros.
  if (cut_stream_to) stream.resize(*cut_stream_to);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

}  // namespace test_support::saves
