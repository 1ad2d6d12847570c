/*
 * Encodes MessagePack by appending a marker byte, then any length or value in big-endian order, to
 * one growing buffer. Each call returns the writer, so calls chain in stream order. Nothing checks
 * that a container's header is followed by as many entries as it announced; the caller must write
 * them, as rigel_profile does for its slots.
 */
#include "support/saves/messagepack_writer.hpp"

#include <bit>

namespace test_support::saves {

MessagePack& MessagePack::uint(std::uint64_t value) {
  // The tests run from the narrowest form up, so the first match is the shortest: 300 becomes CD
  // 01 2C.
  if (value <= 0x7F) {
    bytes_.push_back(static_cast<std::uint8_t>(value));
  } else if (value <= 0xFF) {
    bytes_.push_back(0xCC);
    append_be(bytes_, value, 1);
  } else if (value <= 0xFFFF) {
    bytes_.push_back(0xCD);
    append_be(bytes_, value, 2);
  } else if (value <= 0xFFFF'FFFF) {
    bytes_.push_back(0xCE);
    append_be(bytes_, value, 4);
  } else {
    bytes_.push_back(0xCF);
    append_be(bytes_, value, 8);
  }
  return *this;
}

MessagePack& MessagePack::negative(std::int64_t value) {
  const auto raw = static_cast<std::uint64_t>(value);
  // The low byte of the two's complement value is its own marker here, E0 for -32 to FF for -1. A
  // value of zero or more would also land in this branch and come out as some other marker.
  if (value >= -32) {
    bytes_.push_back(static_cast<std::uint8_t>(raw));
  } else if (value >= INT8_MIN) {
    bytes_.push_back(0xD0);
    // Cutting the two's complement bits to the chosen width keeps the value: -100 is written as D0
    // 9C.
    append_be(bytes_, raw, 1);
  } else if (value >= INT16_MIN) {
    bytes_.push_back(0xD1);
    append_be(bytes_, raw, 2);
  } else if (value >= INT32_MIN) {
    bytes_.push_back(0xD2);
    append_be(bytes_, raw, 4);
  } else {
    bytes_.push_back(0xD3);
    append_be(bytes_, raw, 8);
  }
  return *this;
}

MessagePack& MessagePack::str(std::string_view text) {
  const std::size_t n = text.size();
  if (n <= 31) {
    // The length shares the marker byte, so the nine letters of "saveSlots" start with A9.
    bytes_.push_back(static_cast<std::uint8_t>(0xA0 | n));
  } else if (n <= 0xFF) {
    bytes_.push_back(0xD9);
    append_be(bytes_, n, 1);
  } else if (n <= 0xFFFF) {
    bytes_.push_back(0xDA);
    append_be(bytes_, n, 2);
  } else {
    bytes_.push_back(0xDB);
    append_be(bytes_, n, 4);
  }
  append_text(bytes_, text);
  return *this;
}

MessagePack& MessagePack::nil() {
  bytes_.push_back(0xC0);
  return *this;
}

MessagePack& MessagePack::boolean(bool value) {
  bytes_.push_back(value ? 0xC3 : 0xC2);
  return *this;
}

MessagePack& MessagePack::float64(double value) {
  bytes_.push_back(0xCB);
  append_be(bytes_, std::bit_cast<std::uint64_t>(value), 8);
  return *this;
}

MessagePack& MessagePack::array(std::uint32_t count) {
  return container(count, 0x90, 0xDC);
}

MessagePack& MessagePack::map(std::uint32_t count) {
  return container(count, 0x80, 0xDE);
}

// The fixed form below 16 entries, else the 16-bit marker or the 32-bit one after it.
MessagePack& MessagePack::container(std::uint32_t count, std::uint8_t fixed,
                                    std::uint8_t marker16) {
  if (count <= 15) {
    // The count sits in the marker's low four bits, which is why this form stops at 15: a map of 2
    // is 82.
    bytes_.push_back(static_cast<std::uint8_t>(fixed | count));
  } else if (count <= 0xFFFF) {
    bytes_.push_back(marker16);
    append_be(bytes_, count, 2);
  } else {
    bytes_.push_back(static_cast<std::uint8_t>(marker16 + 1));
    append_be(bytes_, count, 4);
  }
  return *this;
}

MessagePack& MessagePack::raw(const Bytes& bytes) {
  // The bytes go in unchecked, so a caller can place data the other methods would not write.
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes rigel_profile(const std::vector<std::optional<RigelSlot>>& slots) {
  MessagePack pack;
  pack.map(2).str("saveSlots").array(static_cast<std::uint32_t>(slots.size()));
  for (const auto& slot : slots) {
    if (!slot) {
      pack.nil();
      continue;
    }
    // A map header counts pairs, not items: 2 here stands for the four values that follow.
    pack.map(2).str("episode").uint(slot->episode).str("level").uint(slot->level);
  }
  pack.str("highScoreLists").array(0);
  return pack.bytes();
}

}  // namespace test_support::saves
