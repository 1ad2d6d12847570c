#pragma once
// The achievement registry as compiled into the program: generated at build
// time from data/achievements.json (tools/catalogue_gen), the same source as
// the page's copy.
#include <string_view>

namespace progress {

// A pretty JSON object ending in a line feed.
extern const std::string_view BUNDLED_ACHIEVEMENT_REGISTRY_TEXT;

}  // namespace progress
