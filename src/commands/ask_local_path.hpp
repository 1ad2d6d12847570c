#pragma once
// A path the user picks through the native dialog, for the commands that
// point the launcher at files and folders.
#include <filesystem>
#include <optional>
#include <string_view>

#include "commands/application.hpp"
#include "runtime/result.hpp"

namespace commands {

// The chosen path; none when no dialog exists here or the user cancelled it.
// The dialog layer turns file: addresses into paths; anything else it hands
// over (another scheme's address, a relative name) names nothing on this
// machine and fails with `not_local`.
Result<std::optional<std::filesystem::path>> ask_local_path(Application& app,
                                                            platform::DialogKind kind,
                                                            const platform::DialogOptions& options,
                                                            std::string_view not_local);

}  // namespace commands
