#pragma once
// The page's files, compiled in: a perfect-hash table from path key
// ("/assets/index-….js") to one brotli stream per distinct file, with the
// SHA-256 sources of the script modules for the content-security policy.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace assets {

struct Displacement {
  std::uint32_t d1 = 0, d2 = 0;
};

struct AssetEntry {
  std::string_view path;
  std::uint32_t offset = 0;  // of the stored stream in the table's blob
  std::uint32_t size = 0;
};

enum class HashKind : std::uint8_t { script = 0, style = 1 };

struct HashSource {
  HashKind kind = HashKind::script;
  std::string_view text;  // "'sha256-…'"
};

struct PageHashEntry {
  std::string_view path;
  std::span<const HashSource> hashes;
};

struct PageHashTable {
  std::span<const Displacement> displacements;
  std::span<const PageHashEntry> entries;
};

struct AssetTable {
  std::span<const Displacement> displacements;
  std::span<const AssetEntry> entries;
  std::uint64_t key = 0;
  std::span<const HashSource> script_hashes;  // ascending byte order
  PageHashTable page_hashes;
  std::span<const std::uint8_t> blob;  // every stored stream
};

// The table built from the page at build time.
const AssetTable& embedded_assets();

// The slot a key falls in, by the table's displacement rule.
std::uint32_t slot_for(std::string_view key, std::uint64_t table_key,
                       std::span<const Displacement> displacements, std::size_t entry_count);

// The stored (compressed) bytes of a path key; none when absent.
std::optional<std::span<const std::uint8_t>> lookup_asset(const AssetTable& table,
                                                          std::string_view key);

// The extra hash sources of a page, from the page-hash table.
std::span<const HashSource> page_hash_sources(const AssetTable& table, std::string_view key);

}  // namespace assets
