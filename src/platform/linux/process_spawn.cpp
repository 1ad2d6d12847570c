// Children start through posix_spawn with an explicit argument vector: no
// shell sees the arguments. Each child gets its own process group (or, for
// an unattended tool, its own session, whose group id is its pid) so that
// stopping it also ends the helpers a start script may have launched.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/linux/process_child.hpp"
#include "platform/process.hpp"

extern char** environ;

namespace platform {
namespace {

class SpawnAttributes {
 public:
  explicit SpawnAttributes(bool new_session) {
    ok_ = posix_spawnattr_init(&attr_) == 0;
    if (!ok_) return;
    sigset_t none;
    sigemptyset(&none);
    // The launcher's blocked signals and its ignored SIGPIPE and SIGXFSZ are
    // no business of a game; it starts with the defaults a program expects
    // (its stop handlers end with the exec).
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGPIPE, SIGCHLD, SIGXFSZ}) sigaddset(&defaults, signal);
    // A session leader cannot change its group, so a new session stands in
    // for the new group: setsid makes the pid the group id as well.
    const short grouping = new_session ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP;
    ok_ = posix_spawnattr_setflags(&attr_, grouping | POSIX_SPAWN_SETSIGMASK |
                                               POSIX_SPAWN_SETSIGDEF) == 0 &&
          posix_spawnattr_setpgroup(&attr_, 0) == 0 &&
          posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
          posix_spawnattr_setsigdefault(&attr_, &defaults) == 0;
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  bool ok() const { return ok_; }
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
  bool ok_ = false;
};

constexpr int PIPE_BUFFER_BYTES = 1 << 20;

// Both ends close with the holder; an end taken out is no longer closed here.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    ok_ = ::pipe2(fds, O_CLOEXEC) == 0;
    if (!ok_) return;
    read_end_ = UniqueFd(fds[0]);
    write_end_ = UniqueFd(fds[1]);
    // A larger buffer lets a busy writer run ahead of the reader instead of
    // waiting on it every page; where the system refuses, the default stays.
    (void)::fcntl(read_end_.get(), F_SETPIPE_SZ, PIPE_BUFFER_BYTES);
  }
  bool ok() const { return ok_; }
  int write_end() const { return write_end_.get(); }
  void close_write_end() { (void)write_end_.close(); }
  PipeReader take_read_end() { return PipeReader(std::move(read_end_)); }

 private:
  UniqueFd read_end_, write_end_;
  bool ok_ = false;
};

class FileActions {
 public:
  FileActions(const SpawnRequest& request, const Pipe* output, const Pipe* errors) {
    ok_ = posix_spawn_file_actions_init(&actions_) == 0;
    if (!ok_) return;
    ok_ = posix_spawn_file_actions_addchdir_np(&actions_, request.working_folder.c_str()) == 0;
    if (ok_ && request.null_input) {
      ok_ = posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0;
    }
    if (ok_ && output && errors) {
      ok_ = posix_spawn_file_actions_adddup2(&actions_, output->write_end(), 1) == 0 &&
            posix_spawn_file_actions_adddup2(&actions_, errors->write_end(), 2) == 0;
    }
    // Besides the standard streams every descriptor of the launcher
    // (documents, sockets, the pipes of another child) stays out of the
    // child, so a game started meanwhile never holds a tool's pipe open.
    ok_ = ok_ && posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
  }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  bool ok() const { return ok_; }
  const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
  bool ok_ = false;
};

class SystemProcesses final : public ProcessSpawner {
 public:
  Result<std::unique_ptr<ChildProcess>> spawn(const SpawnRequest& request) override {
    std::vector<std::string> argv_text;
    argv_text.reserve(request.arguments.size() + 1);
    argv_text.push_back(request.program.string());
    argv_text.insert(argv_text.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (auto& word : argv_text) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::optional<Pipe> output, errors;
    if (request.capture_output) {
      output.emplace();
      errors.emplace();
      if (!output->ok() || !errors->ok()) return fail("The program could not be started.");
    }
    SpawnAttributes attributes(request.new_session);
    FileActions actions(request, output ? &*output : nullptr, errors ? &*errors : nullptr);
    if (!attributes.ok() || !actions.ok()) return fail("The program could not be started.");
    pid_t pid = 0;
    const int error = posix_spawn(&pid, request.program.c_str(), actions.get(), attributes.get(),
                                  argv.data(), environ);
    // The child has its own copies of the write ends now; while the launcher
    // kept one, a reader would never see the end of the stream.
    if (output) output->close_write_end();
    if (errors) errors->close_write_end();
    if (error != 0) return fail("The program could not be started.");
    OutputPipes pipes;
    if (output) pipes = {output->take_read_end(), errors->take_read_end()};
    return std::unique_ptr<ChildProcess>(std::make_unique<LinuxChildProcess>(pid, std::move(pipes)));
  }
};

bool is_executable_file(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ProcessSpawner& system_processes() {
  static SystemProcesses processes;
  return processes;
}

std::optional<std::filesystem::path> find_program_on_path(std::string_view name,
                                                          std::string_view path_value) {
  if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
  while (true) {
    const auto colon = path_value.find(':');
    const std::filesystem::path folder(std::string(path_value.substr(0, colon)));
    if (folder.is_absolute()) {
      auto candidate = folder / std::string(name);
      if (is_executable_file(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    path_value.remove_prefix(colon + 1);
  }
}

std::optional<std::filesystem::path> find_program(std::string_view name) {
  const char* value = std::getenv("PATH");
  return find_program_on_path(name, value ? value : "");
}

}  // namespace platform
