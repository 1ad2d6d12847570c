#pragma once
// A child started with posix_spawn, waited for with waitpid on its own pid
// only (never on "any child"), so other parts of the program keep their own
// children.
#include <sys/types.h>

#include <mutex>
#include <optional>
#include <utility>

#include "platform/process.hpp"

namespace platform {

class LinuxChildProcess final : public ChildProcess {
 public:
  explicit LinuxChildProcess(pid_t pid, OutputPipes pipes = {})
      : pid_(pid), pipes_(std::move(pipes)) {}
  // A child still running when the launcher lets go of it is handed to a
  // detached waiter, which collects it whenever it ends.
  ~LinuxChildProcess() override;

  std::uint32_t pid() const override { return static_cast<std::uint32_t>(pid_); }
  Result<std::optional<std::int32_t>> poll_exit() override;
  Status terminate(std::int32_t exit_code) override;
  Result<std::int32_t> wait() override;
  OutputPipes take_output_pipes() override { return std::move(pipes_); }

 private:
  std::int32_t exit_code_from(int status) const;

  const pid_t pid_;
  OutputPipes pipes_;
  std::mutex mutex_;
  std::optional<std::int32_t> exit_code_;        // set once collected
  std::optional<std::int32_t> terminated_with_;  // the code terminate() asked for
};

}  // namespace platform
