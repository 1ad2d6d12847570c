// Windows programs run here through wine, found on the PATH when they start
// (so installing it needs no restart of the launcher).
#include "platform/process.hpp"

namespace platform {

Result<SpawnRequest> windows_program_request(const SpawnRequest& program,
                                             const ProgramFinder& find) {
  const auto wine = find ? find("wine") : find_program("wine");
  if (!wine) {
    return fail(
        "Windows games start through wine, and wine is not on the PATH. Install it (on Debian "
        "or Ubuntu: sudo apt install wine) and try again.");
  }
  SpawnRequest request = program;
  request.program = *wine;
  request.arguments.insert(request.arguments.begin(), program.program.string());
  return request;
}

}  // namespace platform
