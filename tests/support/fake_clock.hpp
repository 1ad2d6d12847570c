#pragma once
// Clocks, a time zone and an environment that tests set by hand.
#include <chrono>
#include <map>
#include <mutex>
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

 private:
  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point wall_;
  std::chrono::steady_clock::time_point mono_{};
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
