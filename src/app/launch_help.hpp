#pragma once
// What `lanternoak-testers --help` prints: the modes, the data folder and
// the environment variables a user may set.
#include <string>

namespace app {

std::string launch_help();

// What `--version` prints.
std::string launch_version();

}  // namespace app
