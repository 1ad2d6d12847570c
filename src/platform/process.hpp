#pragma once
// Starting child programs and keeping track of them: games and other tools
// the launcher starts directly (never through a shell) and watches until
// they end. Tests pass their own spawner to stand in for real processes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pipe.hpp"
#include "runtime/result.hpp"

namespace platform {

struct SpawnRequest {
  std::filesystem::path program;         // absolute; started as it is
  std::vector<std::string> arguments;    // each passed as one argument, after the program name
  std::filesystem::path working_folder;  // the child's current folder
  // For a tool that runs unattended. Otherwise the child shares the
  // launcher's standard streams and runs in a process group of its own.
  bool null_input = false;      // standard input from the null device
  bool capture_output = false;  // standard output and error each to a new pipe
  bool new_session = false;     // a session of its own: no terminal; its group id is its pid
};

// The launcher's ends of a child's output pipes (capture_output).
struct OutputPipes {
  PipeReader output;
  PipeReader errors;
};

// A started child. Destroying it closes what the launcher holds of it and
// never ends the process; a child that ends later is still collected, so no
// finished child lingers in the process table.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;

  virtual std::uint32_t pid() const = 0;

  // Without waiting: the exit code once the child has ended, none while it
  // runs. A child ended by a signal reports 128 + the signal number, except
  // after terminate(), which reports the exit code given there. Fails when
  // the system cannot tell.
  virtual Result<std::optional<std::int32_t>> poll_exit() = 0;

  // Asks the system to end the child (and what it started in its own process
  // group) at once. A child that has already ended counts as ended.
  virtual Status terminate(std::int32_t exit_code) = 0;

  // Blocks until the child has ended; its exit code as poll_exit() gives it.
  virtual Result<std::int32_t> wait() = 0;

  // The read ends of its output pipes, handed out once (then closed ends).
  virtual OutputPipes take_output_pipes() { return {}; }
};

class ProcessSpawner {
 public:
  virtual ~ProcessSpawner() = default;
  // The environment and the standard streams are the launcher's own.
  virtual Result<std::unique_ptr<ChildProcess>> spawn(const SpawnRequest& request) = 0;
};

// The real spawner (posix_spawn).
ProcessSpawner& system_processes();

// The first executable regular file called `name` in the folders of a PATH
// value (":"-separated). Empty and relative entries are skipped, so the
// current folder is never searched.
std::optional<std::filesystem::path> find_program_on_path(std::string_view name,
                                                          std::string_view path_value);

// The same with the launcher's own PATH variable.
std::optional<std::filesystem::path> find_program(std::string_view name);

// Looks a helper program up by name; tests pass their own.
using ProgramFinder = std::function<std::optional<std::filesystem::path>(std::string_view)>;

// How this system starts a Windows program: the request that runs
// `program` (its path, arguments and folder as for a native one), or the
// sentence that says what the system lacks for it. A null `find` looks on
// the launcher's PATH.
Result<SpawnRequest> windows_program_request(const SpawnRequest& program,
                                             const ProgramFinder& find);

}  // namespace platform
