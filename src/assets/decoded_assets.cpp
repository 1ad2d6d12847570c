#include "assets/decoded_assets.hpp"

#include "assets/page_serving.hpp"

namespace assets {

Result<std::string> DecodedAssets::decoded(std::string_view key,
                                           std::span<const std::uint8_t> stream) {
  std::shared_ptr<const std::string> kept;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = held_.find(key); found != held_.end()) kept = found->second;
  }
  // Copied and decoded outside the lock: two first requests for one file may
  // both decode it, and only one copy is kept.
  if (kept) return *kept;
  auto text = TRY(decompress(stream));
  std::lock_guard lock(mutex_);
  if (!held_.contains(key) && text.size() <= budget_ - held_bytes_) {
    held_bytes_ += text.size();
    held_.emplace(std::string(key), std::make_shared<const std::string>(text));
  }
  return text;
}

std::size_t DecodedAssets::held_bytes() const {
  std::lock_guard lock(mutex_);
  return held_bytes_;
}

}  // namespace assets
