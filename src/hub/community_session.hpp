#pragma once
// The web-service session of the connected collectibles account.
#include <cstdint>
#include <string>

namespace hub {

struct CommunitySession {
  std::string token;
  std::uint64_t expires_at = 0;  // ms since the Unix epoch
};

}  // namespace hub
