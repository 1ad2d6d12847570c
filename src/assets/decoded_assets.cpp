#include "assets/decoded_assets.hpp"

#include "assets/page_serving.hpp"

namespace assets {

Result<std::string> DecodedAssets::decoded(std::string_view key,
                                           std::span<const std::uint8_t> stream) {
  {
    std::lock_guard lock(mutex_);
    if (const auto found = held_.find(std::string(key)); found != held_.end()) return found->second;
  }
  // Decoded outside the lock: two first requests for one file may both
  // decode it, and only one copy is kept.
  auto text = TRY(decompress(stream));
  std::lock_guard lock(mutex_);
  if (!held_.contains(std::string(key)) && text.size() <= budget_ - held_bytes_) {
    held_bytes_ += text.size();
    held_.emplace(std::string(key), text);
  }
  return text;
}

std::size_t DecodedAssets::held_bytes() const {
  std::lock_guard lock(mutex_);
  return held_bytes_;
}

}  // namespace assets
