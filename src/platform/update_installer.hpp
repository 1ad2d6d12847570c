#pragma once
// Putting a new build of the launcher in place of the running one and
// becoming it. On Linux the package is the launcher's single executable:
// it is written beside the running file, checked, swapped in by a rename
// and executed in place of the current image, keeping the process id, the
// arguments and the environment. Tests inject their own installer so that
// the test binary is never replaced.
#include <filesystem>
#include <functional>
#include <string_view>

#include "runtime/result.hpp"

namespace platform {

// The name of the folder an install works in, beside the executable; a new
// image removes the ones a previous install left.
inline constexpr std::string_view UPDATE_FOLDER_PREFIX = ".lanternoak-testers-update-";

class UpdateInstaller {
 public:
  virtual ~UpdateInstaller() = default;

  // The executable an install would replace; fails when it cannot be told
  // (unreadable, or deleted since it started).
  virtual Result<std::filesystem::path> running_executable() = 0;

  // Puts `package` in place of `target` and executes it, after
  // `before_exit`. Returns only when that failed, with `target` as it was
  // (technical texts; callers show their own).
  virtual Status install(const std::filesystem::path& target, std::string_view package,
                         const std::function<void()>& before_exit) = 0;
};

// The installer of this platform.
UpdateInstaller& system_update_installer();

// Removes the install folders left beside `executable` by the install that
// started this image. Failures are ignored: they only leave a folder.
void remove_update_leftovers(const std::filesystem::path& executable);

}  // namespace platform
