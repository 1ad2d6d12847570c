#pragma once
// The routing every test binary starts with and goes back to: one host
// mapped to a closed loopback port, so every host a test did not map to a
// fake of its own is refused and nothing a test runs reaches past this
// machine, the real update checker a start-up test starts included.
#include "platform/http.hpp"

namespace test_support {

inline platform::http::Routing no_route_out() {
  return {{"outside.invalid:443:127.0.0.1:9"}, std::nullopt};
}

}  // namespace test_support
