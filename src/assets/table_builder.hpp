#pragma once
// Builds an asset table from files in memory: one brotli stream (window 22)
// per distinct content, the perfect-hash displacement pairs, and the sorted
// SHA-256 sources of the script modules. The asset packer writes the result
// into the launcher; tests build small tables with it.
#include <cstdint>
#include <string>
#include <vector>

#include "assets/asset_table.hpp"

namespace assets {

struct InputFile {
  std::string key;  // "/assets/index.js"
  std::string bytes;
};

// Owns everything the `table` view points at.
struct BuiltTable {
  std::uint64_t key = 0;
  std::vector<Displacement> displacements;
  std::vector<std::string> paths;   // by slot
  std::vector<AssetEntry> entries;  // by slot
  std::vector<std::string> script_hash_texts;
  std::vector<HashSource> script_hashes;
  std::vector<Displacement> page_displacements;
  std::vector<PageHashEntry> page_entries;
  std::string blob;
  std::size_t streams = 0;
  AssetTable table;
};

// `seed` picks the table keys tried, so the same files give the same table.
BuiltTable build_asset_table(std::vector<InputFile> files, std::uint64_t seed = 0x5eed2026ULL);

// "'sha256-" + base64 of the digest + "'"
std::string sha256_source(const std::string& bytes);

}  // namespace assets
