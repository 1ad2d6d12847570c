#pragma once
// A set of path keys (lower-case archive paths) for the collision check of
// a package's entries, in little memory: the keys' bytes one after another
// in one text, found through an open-addressing table of 8 bytes a slot.
// Tens of thousands of entries cost their names' bytes and about 16 bytes
// each, not a node and a string each.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace installation {

class PathKeys {
 public:
  // Room for `expected` keys without growing the table.
  explicit PathKeys(std::size_t expected);

  // False when `key` is in the set already. A key holds no NUL byte.
  bool insert(std::string_view key);

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t end = 0;  // where the key's text ends in texts_, plus 1; 0: empty
  };
  bool matches(const Slot& slot, std::string_view key) const;
  void grow();

  std::string texts_;  // each key, then a NUL
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace installation
