#pragma once
// Clocks, a time zone and an environment that tests set by hand.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/clock.hpp"
#include "platform/local_time.hpp"
#include "platform/paths.hpp"

namespace test_support {

// Both clocks stand still until the test moves them.
class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(std::chrono::system_clock::time_point wall = {}) : wall_(wall) {}

  std::chrono::system_clock::time_point system_now() const override;
  std::chrono::steady_clock::time_point monotonic_now() const override;

  void set_unix_millis(std::int64_t ms);
  void set_system(std::chrono::system_clock::time_point at);
  // Moves both clocks forward.
  void advance(std::chrono::milliseconds by);

  // For a thread that sleeps on this clock: returns once the monotonic
  // clock reads `at` or later, which only the test's advance() brings.
  void sleep_until(std::chrono::steady_clock::time_point at) const;
  // Waits until a thread sleeps in sleep_until() for an instant still
  // ahead: that thread has done everything it had to do up to now. False
  // when none has by the hang guard.
  bool wait_for_sleeper() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable moved_;
  std::chrono::system_clock::time_point wall_;
  std::chrono::steady_clock::time_point mono_{};
  mutable std::multiset<std::chrono::steady_clock::time_point> sleepers_;  // their wake instants
};

// A zone a fixed number of minutes east of UTC, without daylight saving.
class FixedOffsetTimeZone final : public platform::TimeZone {
 public:
  explicit FixedOffsetTimeZone(std::chrono::minutes east_of_utc) : offset_(east_of_utc) {}
  platform::LocalTime to_local(std::chrono::system_clock::time_point at) const override;

 private:
  std::chrono::minutes offset_;
};

class FakeEnvironment final : public platform::Environment {
 public:
  FakeEnvironment(std::map<std::string, std::string> vars = {}) : vars_(std::move(vars)) {}
  std::optional<std::string> get(std::string_view name) const override;

 private:
  std::map<std::string, std::string> vars_;
};

}  // namespace test_support
