#pragma once
// The start-up check of the installer registry: every member names a
// catalogue project, has a known mode and notes, and carries a recipe only
// where one is allowed and complete. Start-up ends with the first broken
// rule's text.
#include <string_view>

#include "catalogue/installer_registry.hpp"
#include "runtime/result.hpp"

namespace catalogue {

inline constexpr std::string_view INVALID_BUNDLED_INSTALLATION_SUPPORT =
    "Invalid bundled installation support.";
inline constexpr std::string_view INVALID_BUNDLED_INSTALLER_RECIPE =
    "Invalid bundled installer recipe.";

// Checks the embedded registry.
Status validate_installer_registry();

// Checks a registry, members in ascending byte order of their ids; the first
// broken rule decides the text and no later member is looked at.
Status validate_installer_registry(const InstallerRegistry& registry);

// True when `executable`, read as a Windows path, is one ordinary file name:
// no folder part (either slash), no drive prefix, not "." or "..", not empty.
bool is_bare_file_name(std::string_view executable);

}  // namespace catalogue
