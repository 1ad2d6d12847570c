/*
 * Supplies a clock whose monotonic time also counts the time the machine spends suspended, which
 * steady_clock on Linux leaves out. Wall time, and monotonic time when the boot clock cannot be
 * read, come from system_clock().
 */
#include "platform/play_clock.hpp"

#include <time.h>

namespace platform {
namespace {

class BootTimeClock final : public Clock {
 public:
  std::chrono::system_clock::time_point system_now() const override {
    return system_clock().system_now();
  }
  std::chrono::steady_clock::time_point monotonic_now() const override {
    timespec now{};
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0) return system_clock().monotonic_now();
    const auto since_boot =
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(since_boot));
  }
};

}  // namespace

const Clock& play_clock() {
  static const BootTimeClock clock;
  return clock;
}

}  // namespace platform
