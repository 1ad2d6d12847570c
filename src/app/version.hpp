#pragma once
#include <string_view>

namespace app {
// The launcher's own version, as the update feed and the page compare it.
inline constexpr std::string_view VERSION = DORVO_VERSION;
}  // namespace app
