#pragma once
// The check of a download job against the catalogue and the reviewed
// installer registry compiled into the program: before a job is queued,
// when the stored queue is restored and when the worker starts a job. It
// reads nothing from disk or network.
#include <cstdint>
#include <string_view>

#include "downloads/download_queue_document.hpp"
#include "runtime/result.hpp"

namespace downloads {

inline constexpr std::uint64_t MAX_MANAGED_ASSET_BYTES = 1'073'741'824;

inline constexpr std::string_view NO_INSTALLATION_ADAPTER =
    "No installation adapter for this game.";
inline constexpr std::string_view DEPENDENCY_MISMATCH =
    "The package dependency does not match the reviewed recipe.";
inline constexpr std::string_view INVALID_PACKAGE_DEPENDENCY = "Invalid package dependency.";

// In this order, the first failure returned: the game's repository (the
// catalogue's texts); a recipe in the registry; the asset's dependency equal
// to the recipe's (all nine fields) and sound (a release download of its own
// repository, a 64-digit digest, the release's tag as its required tag);
// then the package: job id form, release of the same game, a release download
// of the game's repository, a name the recipe accepts, managed, 1 byte to
// 1 GiB, a 64-digit digest ("Invalid managed download metadata.").
Status validate_download_job(const Job& job);

}  // namespace downloads
