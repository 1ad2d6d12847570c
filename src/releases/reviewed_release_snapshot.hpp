#pragma once
// The reviewed release snapshot compiled into the program: a pretty JSON
// object from game id to ReleaseInfo (ids ascending, no version), ending in a
// line feed. It seeds the release cache so every project with an
// installation recipe has a release from the very first start. Generated at
// build time from data/reviewed-releases.json (tools/catalogue_gen).
#include <string_view>

namespace releases {

extern const std::string_view REVIEWED_RELEASE_SNAPSHOT;

}  // namespace releases
