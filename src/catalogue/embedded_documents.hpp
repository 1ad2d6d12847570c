#pragma once
// The catalogue and the installer registry as compiled into the program. Both
// texts are generated at build time from data/ (tools/catalogue_gen), the same
// sources the page's copies come from.
#include <string_view>

namespace catalogue {

// The fifty catalogue projects: a pretty JSON array ending in a line feed.
extern const std::string_view BUNDLED_CATALOGUE_TEXT;

// The installer registry: a pretty JSON object from game id to support
// record, in catalogue order, ending in a line feed.
extern const std::string_view BUNDLED_INSTALLER_REGISTRY_TEXT;

}  // namespace catalogue
