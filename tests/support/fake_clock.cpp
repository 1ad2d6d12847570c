/*
 * Time here moves only when a test moves it. FakeClock keeps a wall and a monotonic reading under
 * one mutex. sleep_until() lists its wake instant, and wait_for_sleeper() reads that list, so a
 * test can wait for a worker to go idle before it calls advance(). The zone shifts by a fixed
 * offset, and the environment answers from a map.
 */
#include "support/fake_clock.hpp"

#include "support/hang_guard.hpp"

namespace test_support {

std::chrono::system_clock::time_point FakeClock::system_now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wall_;
}

std::chrono::steady_clock::time_point FakeClock::monotonic_now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mono_;
}

void FakeClock::set_unix_millis(std::int64_t ms) {
  set_system(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)));
}

// Sleepers wait on the monotonic clock, so a wall change needs no notify.
void FakeClock::set_system(std::chrono::system_clock::time_point at) {
  std::lock_guard<std::mutex> lock(mutex_);
  wall_ = at;
}

void FakeClock::advance(std::chrono::milliseconds by) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wall_ += by;
    mono_ += by;
  }
  moved_.notify_all();
}

void FakeClock::sleep_until(std::chrono::steady_clock::time_point at) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The notify tells wait_for_sleeper() of the new entry. Erasing by iterator later removes just
  // this thread's entry when two share an instant.
  const auto sleeping = sleepers_.insert(at);
  moved_.notify_all();
  moved_.wait(lock, [&] { return mono_ >= at; });
  sleepers_.erase(sleeping);
}

bool FakeClock::wait_for_sleeper() const {
  std::unique_lock<std::mutex> lock(mutex_);
  // The comparison is strict: a sleeper due at 10 s that has not yet woken once the clock reads 10
  // s does not count as idle.
  return moved_.wait_until(lock, hang_deadline(),
                           [&] { return !sleepers_.empty() && *sleepers_.rbegin() > mono_; });
}

platform::LocalTime FixedOffsetTimeZone::to_local(std::chrono::system_clock::time_point at) const {
  using namespace std::chrono;
  // At +120 minutes, 23:30 UTC becomes 01:30 the next day, minute 90. Flooring keeps the minute
  // within 0 to 1439 before 1970 too.
  const auto local = floor<minutes>(at) + offset_;
  const auto day = floor<days>(local);
  platform::LocalTime out;
  out.date = year_month_day{sys_days{day.time_since_epoch()}};
  out.minute_of_day = static_cast<std::uint32_t>((local - day).count());
  return out;
}

std::optional<std::string> FakeEnvironment::get(std::string_view name) const {
  auto it = vars_.find(std::string(name));
  // A variable set to an empty value reads as unset.
  if (it == vars_.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

}  // namespace test_support
