#pragma once
// Loads of fixed-width integers from save bytes. Callers have checked that
// the field lies inside the bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace progress {

inline std::uint32_t load_le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8;
}

inline std::uint32_t load_le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return load_le16(bytes, at) | load_le16(bytes, at + 2) << 16;
}

inline std::uint32_t load_be16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 8 | std::uint32_t(bytes[at + 1]);
}

inline std::uint32_t load_be32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return load_be16(bytes, at) << 16 | load_be16(bytes, at + 2);
}

inline std::uint64_t load_le64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint64_t(load_le32(bytes, at)) | std::uint64_t(load_le32(bytes, at + 4)) << 32;
}

// True when the bytes at `at` spell `text`.
inline bool bytes_spell(std::span<const std::uint8_t> bytes, std::size_t at,
                        std::string_view text) {
  if (at > bytes.size() || bytes.size() - at < text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (bytes[at + i] != static_cast<std::uint8_t>(text[i])) return false;
  return true;
}

}  // namespace progress
