/*
 * Stores a text in one malloc block, a count and size followed directly by the characters. Copies
 * raise the count, and release() lowers it and frees the block with the last holder.
 */
#include "text/shared_text.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include "runtime/invariant.hpp"

namespace text {

SharedText::SharedText(std::string_view text) {
  if (text.empty()) return;
  runtime::verify(text.size() <= std::numeric_limits<std::uint32_t>::max(), "shared text too long");
  void* room = std::malloc(sizeof(Block) + text.size());
  if (room == nullptr) throw std::bad_alloc();
  block_ = new (room) Block{{1}, static_cast<std::uint32_t>(text.size())};
  std::memcpy(static_cast<void*>(block_ + 1), text.data(), text.size());
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
  Block* const block = other.block_;  // `other` may be this very text
  // Held before the release: on self-assignment with one holder the count goes 1, 2, 1, where the
  // reverse order would free the block.
  other.hold();
  release();
  block_ = block;
  return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
  if (this != &other) {
    release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

void SharedText::release() noexcept {
  // fetch_sub returns the old count, so 1 means this was the last holder.
  if (block_ && block_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block_->~Block();
    std::free(block_);
  }
  block_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) {
  return out << text.view();
}

}  // namespace text
