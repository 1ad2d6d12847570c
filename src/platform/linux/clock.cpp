/*
 * Serves the standard library's clocks through one shared object without state.
 */
#include "platform/clock.hpp"

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point system_now() const override {
    return std::chrono::system_clock::now();
  }
  std::chrono::steady_clock::time_point monotonic_now() const override {
    return std::chrono::steady_clock::now();
  }
};

}  // namespace

const Clock& system_clock() {
  // Built on first use, also under concurrent calls; the reference stays valid until exit.
  static const SystemClock clock;
  return clock;
}

}  // namespace platform
