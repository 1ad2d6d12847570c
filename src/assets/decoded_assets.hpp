#pragma once
// Decoded copies of the page's files, made on first use and kept while they
// fit in a byte budget. The table stores brotli only; a host that answers a
// caller without brotli would otherwise decode the same file on every
// request (the main script bundle takes milliseconds each time).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/result.hpp"

namespace assets {

// Enough for every script, style sheet and page document of the built page
// (about 1.2 MB decoded); pictures beyond it are decoded per request.
inline constexpr std::size_t DECODED_ASSETS_BUDGET_BYTES = 4 * 1024 * 1024;

class DecodedAssets {
 public:
  explicit DecodedAssets(std::size_t budget_bytes = DECODED_ASSETS_BUDGET_BYTES)
      : budget_(budget_bytes) {}

  // The decoded file of `stream`, which the table stores under `key`; fails
  // as decompress() does. Safe to call from any thread.
  Result<std::string> decoded(std::string_view key, std::span<const std::uint8_t> stream);

  // The decoded bytes kept (never above the budget).
  std::size_t held_bytes() const;

 private:
  const std::size_t budget_;
  mutable std::mutex mutex_;
  // Looked up by a view of the key, without making a string of it.
  struct KeyHash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  // guarded by mutex_; shared so that a request copies its file outside it
  std::unordered_map<std::string, std::shared_ptr<const std::string>, KeyHash, std::equal_to<>>
      held_;
  std::size_t held_bytes_ = 0;  // guarded by mutex_
};

}  // namespace assets
