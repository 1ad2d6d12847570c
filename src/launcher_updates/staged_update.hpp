#pragma once
// The package rule for an offered release, and the full re-verification of
// a staged update (staged.json and package.exe) before it is offered again
// or installed.
#include <filesystem>
#include <optional>
#include <string>

#include "launcher_updates/release_manifest.hpp"
#include "launcher_updates/updater.hpp"
#include "platform/fs.hpp"
#include "runtime/result.hpp"

namespace launcher_updates {

inline constexpr std::string_view UNEXPECTED_PACKAGE =
    "The tester release feed contains an unexpected package. The update was not installed.";
inline constexpr std::size_t MAX_RELEASE_NOTES_BYTES = 12'000;

// The package must come from the feed's own address for its version, and
// its notes must stay within 12,000 bytes.
Status check_update_package(const FeedUpdate& update);

struct StagedUpdate {
  FeedUpdate update;
  std::string package;
};

// None when nothing is staged, or when the staged release is no longer
// newer than the running launcher (its files are then removed). After any
// failure the files stay; the caller decides.
Result<std::optional<StagedUpdate>> load_staged_update(
    const std::filesystem::path& folder, const UpdaterSource& source,
    platform::FileSystem& fs = platform::local_file_system());

}  // namespace launcher_updates
