/*
 * Detects repeated keys by probing linearly from a key's hash and comparing text only where the
 * 32-bit hashes agree. Table sizes stay powers of two, so a mask can wrap the index.
 */
#include "installation/path_keys.hpp"

#include <bit>
#include <functional>

namespace installation {
namespace {

std::uint32_t hash_of(std::string_view key) {
  const std::size_t h = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

PathKeys::PathKeys(std::size_t expected) : slots_(std::bit_ceil(2 * expected + 2)) {}

bool PathKeys::matches(const Slot& slot, std::string_view key) const {
  // The key before `end` runs back to the NUL of the one before it.
  const std::size_t end = slot.end - 1;
  // With "a" and "bc" stored, "c" matches the tail of "bc", but the byte before it is 'b', not
  // NUL, so it is no match.
  return end >= key.size() && texts_.compare(end - key.size(), key.size(), key) == 0 &&
         (end == key.size() || texts_[end - key.size() - 1] == '\0');
}

bool PathKeys::insert(std::string_view key) {
  // At least half the slots stay empty, so the probe below always ends.
  if (2 * (count_ + 1) > slots_.size()) grow();
  const std::uint32_t hash = hash_of(key);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.end == 0) {
      texts_ += key;
      slot = {hash, static_cast<std::uint32_t>(texts_.size() + 1)};
      texts_ += '\0';
      ++count_;
      return true;
    }
    if (slot.hash == hash && matches(slot, key)) return false;
  }
}

void PathKeys::grow() {
  std::vector<Slot> old(2 * slots_.size());
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.end == 0) continue;
    // The stored hash gives the new place without reading the key's text.
    std::size_t i = slot.hash & mask;
    while (slots_[i].end != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace installation
