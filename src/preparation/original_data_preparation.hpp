#pragma once
// Preparing a managed OpenGOAL installation from the user's own PS2 disc
// image: the checks of the ISO, the installation and its verified extractor,
// the start of the extractor in the game folder with its output copied into
// the preparation log, and the record of the running preparation in the
// Core. Callers hold the Core lock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.hpp"
#include "library/installed_version.hpp"
#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "runtime/result.hpp"

namespace preparation {

inline constexpr std::uint64_t MAX_ISO_BYTES = 17'179'869'184;  // 16 GiB; exactly this passes
inline constexpr std::string_view EXTRACTOR_FILE_NAME = "extractor.exe";

inline constexpr std::string_view OWN_SETUP_INTERFACE =
    "This project selects its original files through its own setup interface.";
inline constexpr std::string_view EXTRACTOR_START_FAILED =
    "Windows could not start the verified extractor.";
inline constexpr std::string_view EXTRACTOR_CHANGED =
    "The extractor changed. Repair the engine before preparing original data.";

// What a start needs from the system; tests pass fakes.
struct PreparationServices {
  platform::ProcessSpawner* spawner = nullptr;  // null: the real one
  const platform::Clock* clock = nullptr;       // null: platform::system_clock()
  // Finds a helper program (here: "wine") on the PATH; null: the real PATH.
  std::function<std::optional<std::filesystem::path>(std::string_view)> find_program;
  // Runs the body on a detached thread; false when no thread could be
  // started. Null: std::thread.
  std::function<bool(std::function<void()>)> start_thread;
};

// The refusal of a project whose data the user does not prepare here, which
// the command gives before it shows any dialog.
Status check_preparation_project(std::string_view game_id);

// The manifest's extractor: the first file whose path is "extractor.exe"
// with only the ASCII letters folded, so only one at the top of the
// installation folder counts.
const library::OwnedFile* extractor_path(const std::vector<library::OwnedFile>& files);

// The name wine gives a path of this system: drive Z: and backslashes.
std::string wine_path(const std::filesystem::path& path);

// Checks everything, starts the extractor and records the preparation; the
// extractor's process id.
Result<std::uint32_t> run_original_data_preparation(runtime::Core& core, std::string_view game_id,
                                                    const std::filesystem::path& chosen_iso,
                                                    const PreparationServices& services = {});

}  // namespace preparation
