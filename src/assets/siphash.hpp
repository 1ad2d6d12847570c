#pragma once
// SipHash with a 128-bit result, for the asset table's perfect hash
// (one compression and three finalisation rounds there).
#include <cstdint>
#include <string_view>

namespace assets {

struct Hash128 {
  std::uint64_t h1 = 0;  // first 64-bit half of the digest
  std::uint64_t h2 = 0;  // second half
};

Hash128 siphash128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes,
                   int compression_rounds = 1, int finalization_rounds = 3);

}  // namespace assets
