/*
 * Collects a child's exit status once and keeps it in exit_code_, under mutex_. A successful
 * waitpid frees the pid for reuse, so each method looks at exit_code_ first and leaves the pid
 * alone once it is set.
 */
#include "platform/linux/process_child.hpp"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <thread>

namespace platform {

LinuxChildProcess::~LinuxChildProcess() {
  if (exit_code_) return;
  // Copied because the thread outlives this object.
  const pid_t pid = pid_;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Called with mutex_ held. A child killed by a signal reports the code given to terminate(), or
// else 128 plus the signal: SIGKILL (9) gives 137.
std::int32_t LinuxChildProcess::exit_code_from(int status) const {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    if (terminated_with_) return *terminated_with_;
    return 128 + WTERMSIG(status);
  }
  return -1;
}

Result<std::optional<std::int32_t>> LinuxChildProcess::poll_exit() {
  std::lock_guard lock(mutex_);
  if (exit_code_) return exit_code_;
  int status = 0;
  pid_t got = 0;
  do {
    got = ::waitpid(pid_, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return fail("The process state cannot be read.");
  // Still running: a success holding no value, unlike the failure above.
  if (got == 0) return std::optional<std::int32_t>{};
  exit_code_ = exit_code_from(status);
  return exit_code_;
}

Status LinuxChildProcess::terminate(std::int32_t exit_code) {
  std::lock_guard lock(mutex_);
  if (exit_code_) return {};
  // Until it is collected the pid stays ours, so the signal cannot reach a
  // stranger that reused the number.
  if (::kill(-pid_, SIGKILL) == 0 || ::kill(pid_, SIGKILL) == 0 || errno == ESRCH) {
    // The child is not collected yet; poll_exit() or wait() does that. One that had already exited
    // by itself still reports its own code.
    terminated_with_ = exit_code;
    return {};
  }
  return fail("The process could not be ended.");
}

Result<std::int32_t> LinuxChildProcess::wait() {
  std::lock_guard lock(mutex_);
  if (exit_code_) return *exit_code_;
  int status = 0;
  pid_t got = 0;
  do {
    got = ::waitpid(pid_, &status, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return fail("The process state cannot be read.");
  exit_code_ = exit_code_from(status);
  return *exit_code_;
}

}  // namespace platform
