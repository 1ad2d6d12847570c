#pragma once
// The web-service session of the connected collectibles account. It lives
// only in the Core's memory: never written, logged, shown in a failure text
// or put in the state document, so every start begins without one.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace hub {

inline constexpr std::uint64_t SESSION_LIFETIME_SECS = 28'800;

struct CommunitySession {
  std::string token;  // 64 lower-case hexadecimal digits
  // A reading of platform::play_clock()'s monotonic clock, compared only with
  // readings of the same clock: moving the wall clock never stretches it.
  std::chrono::steady_clock::time_point expires_at{};
};

// Exactly 64 characters, each 0-9 or a-f: the form of a connect code and of
// a session token (so neither can carry anything into a request header).
bool is_lower_hex_64(std::string_view text);

}  // namespace hub
