#pragma once
// Starting a library game: its launch options, the launch command built from
// its entry, and the start itself, which records the process among the
// running games. Callers hold the Core lock; the process is started while it
// is held, so two starts of one game cannot overlap.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.hpp"
#include "library/executable_inspection.hpp"
#include "library/local_library.hpp"
#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "runtime/result.hpp"

namespace launching {

inline constexpr std::size_t MAX_VERSION_LABEL_CHARS = 80;

struct LaunchCommand {
  std::filesystem::path program;  // the inspected executable
  std::vector<std::string> arguments;
  std::filesystem::path working_folder;  // checked and resolved
  library::ExecutableKind kind = library::ExecutableKind::windows_pe;
};

// What a start needs from the system; tests pass fakes.
struct LaunchServices {
  platform::ProcessSpawner* spawner = nullptr;  // null: the real one
  const platform::Clock* clock = nullptr;       // play time's; null: platform::play_clock()
  // Finds a helper program (here: "wine"); null: on the PATH.
  platform::ProgramFinder find_program = {};
  // The clock the state document reads a running game's seconds with; null:
  // `clock` when one is given, else platform::system_clock().
  const platform::Clock* shown_clock = nullptr;
};

// Splits and checks the argument text and the version label, then stores
// both in the entry.
Status set_launch_arguments(library::LocalLibrary& library, std::string_view game_id,
                            std::string_view argument_text, std::string_view version_label);

// The entry's executable, inspected again and compared with the digest
// accepted at import, with its arguments and working folder.
Result<LaunchCommand> prepare_launch_command(const library::LocalLibrary& library,
                                             std::string_view game_id);

// What the system starts for a command: a native program itself, a Windows
// executable as the platform runs one (the platform's sentence when it
// cannot).
Result<platform::SpawnRequest> spawn_request_for(const LaunchCommand& command,
                                                 const platform::ProgramFinder& find_program);

// Starts the game and records it among the running games; the process id.
Result<std::uint32_t> start_tracked_game(runtime::Core& core, std::string_view game_id,
                                         const LaunchServices& services = {});

// Ends a tracked game's process on request. Its record stays until the next
// maintenance pass sees the process end.
Status stop_tracked_game(runtime::Core& core, std::string_view game_id);

}  // namespace launching
