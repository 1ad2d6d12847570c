#pragma once
// MessagePack streams and RigelEngine profiles for the save reader tests.
// The writer appends markers as told; containers are headers followed by
// whatever the caller writes next.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "support/saves/save_bytes.hpp"

namespace test_support::saves {

class MessagePack {
 public:
  MessagePack& uint(std::uint64_t value);     // the smallest unsigned form
  MessagePack& negative(std::int64_t value);  // the smallest signed form, value < 0
  MessagePack& str(std::string_view text);    // fixstr, str 8, str 16 or str 32
  MessagePack& nil();
  MessagePack& boolean(bool value);
  MessagePack& float64(double value);
  MessagePack& array(std::uint32_t count);  // fixarray, array 16 or array 32
  MessagePack& map(std::uint32_t count);    // fixmap, map 16 or map 32
  MessagePack& raw(const Bytes& bytes);

  const Bytes& bytes() const { return bytes_; }

 private:
  MessagePack& container(std::uint32_t count, std::uint8_t fixed, std::uint8_t marker16);
  Bytes bytes_;
};

// A RigelEngine save slot: nothing for an empty (nil) slot.
struct RigelSlot {
  std::uint64_t episode = 0;
  std::uint64_t level = 0;
};

// A profile map with `saveSlots` and an empty `highScoreLists`.
Bytes rigel_profile(const std::vector<std::optional<RigelSlot>>& slots = {RigelSlot{1, 3}});

}  // namespace test_support::saves
