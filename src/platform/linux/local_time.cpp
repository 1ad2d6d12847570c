#include "platform/local_time.hpp"

#include <ctime>

namespace platform {
namespace {

class SystemTimeZone final : public TimeZone {
 public:
  LocalTime to_local(std::chrono::system_clock::time_point at) const override {
    using namespace std::chrono;
    // Whole seconds, rounded down also before 1970.
    const auto seconds = floor<std::chrono::seconds>(at).time_since_epoch().count();
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);  // reads TZ and /etc/localtime, as the user set them
    LocalTime out;
    out.date = year_month_day{year{tm.tm_year + 1900}, month{static_cast<unsigned>(tm.tm_mon + 1)},
                              day{static_cast<unsigned>(tm.tm_mday)}};
    out.minute_of_day = static_cast<std::uint32_t>(tm.tm_hour * 60 + tm.tm_min);
    return out;
  }
};

}  // namespace

const TimeZone& local_time_zone() {
  static const SystemTimeZone zone;
  return zone;
}

}  // namespace platform
