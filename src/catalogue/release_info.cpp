/*
 * Lookups over a release's assets, the text form of a digest's source, and the size of a download.
 */
#include "catalogue/release_info.hpp"

#include <limits>

namespace catalogue {

std::string_view integrity_source_text(IntegritySource source) {
  return json::enum_name(source);
}

std::optional<IntegritySource> parse_integrity_source(std::string_view text) {
  return json::enum_from_name<IntegritySource>(text);
}

const ReleaseAsset* find_asset(const ReleaseInfo& release, std::uint64_t asset_id) {
  for (const auto& asset : release.assets)
    if (asset.id == asset_id) return &asset;
  return nullptr;
}

const ReleaseAsset* find_managed_asset(const ReleaseInfo& release) {
  for (const auto& asset : release.assets)
    if (asset.managed) return &asset;
  return nullptr;
}

std::uint64_t download_total_bytes(const ReleaseAsset& asset) {
  if (!asset.dependency) return asset.size;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t extra = asset.dependency->bytes;
  // Compares before adding, because an unsigned sum would wrap: with size max - 5 and extra 10,
  // size exceeds max - 10, so the result is max.
  return asset.size > max - extra ? max : asset.size + extra;
}

}  // namespace catalogue
