/*
 * Finds page files and their hash sources in perfect-hash tables, with one hash and one path
 * comparison per lookup. An absent key also lands in some slot, so both lookups compare the stored
 * path before they trust it.
 */
#include "assets/asset_table.hpp"

#include "assets/siphash.hpp"

namespace assets {

std::uint32_t slot_for(std::string_view key, std::uint64_t table_key,
                       std::span<const Displacement> displacements, std::size_t entry_count) {
  const Hash128 h = siphash128(0, table_key, key);
  const std::uint32_t g = static_cast<std::uint32_t>(h.h1 >> 32);
  const std::uint32_t f1 = static_cast<std::uint32_t>(h.h1);
  const std::uint32_t f2 = static_cast<std::uint32_t>(h.h2);
  const Displacement d = displacements[g % displacements.size()];
  // With d1 = 2, d2 = 1, f1 = 3 and f2 = 4 this gives 1 + 6 + 4 = 11, which is slot 1 of 5
  // entries.
  const std::uint32_t mixed = d.d2 + f1 * d.d1 + f2;  // wraps at 32 bits
  return static_cast<std::uint32_t>(mixed % entry_count);
}

std::optional<std::span<const std::uint8_t>> lookup_asset(const AssetTable& table,
                                                          std::string_view key) {
  // slot_for takes remainders by both sizes, so neither may be zero.
  if (table.entries.empty() || table.displacements.empty()) return std::nullopt;
  const auto slot = slot_for(key, table.key, table.displacements, table.entries.size());
  const AssetEntry& e = table.entries[slot];
  if (e.path != key) return std::nullopt;
  return table.blob.subspan(e.offset, e.size);
}

std::span<const HashSource> page_hash_sources(const AssetTable& table, std::string_view key) {
  const auto& page = table.page_hashes;
  if (page.entries.empty() || page.displacements.empty()) return {};
  const auto slot = slot_for(key, table.key, page.displacements, page.entries.size());
  if (page.entries[slot].path != key) return {};
  return page.entries[slot].hashes;
}

}  // namespace assets
