#pragma once
// text::SharedText: an immutable text whose copies share one
// allocation, one pointer wide. For texts held many times over, such as the
// paths of installed files, which repeat from one kept version to the next:
// a copy costs a count, not an allocation.
#include <atomic>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace text {

class SharedText {
 public:
  SharedText() noexcept = default;  // the empty text
  SharedText(std::string_view text);
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
  SharedText(const char* text) : SharedText(std::string_view(text)) {}

  SharedText(const SharedText& other) noexcept : block_(other.block_) { hold(); }
  SharedText(SharedText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  SharedText& operator=(const SharedText& other) noexcept;
  SharedText& operator=(SharedText&& other) noexcept;
  ~SharedText() { release(); }

  std::string_view view() const noexcept {
    return block_ ? std::string_view(characters(), block_->size) : std::string_view();
  }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  std::size_t size() const noexcept { return block_ ? block_->size : 0; }
  bool empty() const noexcept { return size() == 0; }

  // True when both hold the very same allocation (equal texts may not).
  bool shares_with(const SharedText& other) const noexcept { return block_ == other.block_; }

  // Compared as texts, with each other and with anything that is a text.
  friend bool operator==(const SharedText& a, const SharedText& b) noexcept {
    return a.view() == b.view();
  }
  template <class Text>
  requires(std::convertible_to<const Text&, std::string_view> &&
           !std::same_as<Text, SharedText>) friend bool
  operator==(const SharedText& a, const Text& b) noexcept {
    return a.view() == std::string_view(b);
  }

 private:
  struct Block {
    std::atomic<std::uint32_t> references;
    std::uint32_t size;
  };
  const char* characters() const noexcept { return reinterpret_cast<const char*>(block_ + 1); }
  void hold() const noexcept {
    if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept;

  Block* block_ = nullptr;  // null for the empty text
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

}  // namespace text
