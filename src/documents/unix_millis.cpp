/*
 * Turns a clock reading into the unsigned count that stored time stamps use.
 */
#include "documents/unix_millis.hpp"

#include <chrono>

namespace documents {

std::uint64_t now_unix_millis(const platform::Clock& clock) {
  using namespace std::chrono;
  const auto since_epoch = clock.system_now().time_since_epoch();
  // A negative count cast to unsigned would become an enormous future stamp.
  if (since_epoch < system_clock::duration::zero()) return 0;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(since_epoch).count());
}

}  // namespace documents
