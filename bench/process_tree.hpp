#pragma once
// For the benchmarks that start the built launcher and other programs from
// outside: spawning a program in its own process group, ending that group,
// the process tree under a pid, the environment they run in, and a virtual
// X display.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

inline constexpr const char* MINI_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// `stdout_fd` and `stderr_fd` (when given) become the program's standard
// output and error; its standard error goes to /dev/null otherwise.
inline pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& env,
                   int stdout_fd = -1, int stderr_fd = -1) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  if (stderr_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // its own group, ended whole
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, args[0].c_str(), &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

inline void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The process and every descendant, from the parent links in /proc.
inline std::set<pid_t> tree_of(pid_t root) {
  namespace fs = std::filesystem;
  std::map<pid_t, pid_t> parent;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    parent[std::stoi(name)] = ppid;
  }
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, ppid] : parent)
      if (tree.contains(ppid) && tree.insert(pid).second) grew = true;
  }
  return tree;
}

// The name the kernel gives a process ("" when it is gone).
inline std::string process_name(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// A process of the tree whose name starts with `name`.
inline bool tree_has(pid_t root, std::string_view name) {
  for (pid_t p : tree_of(root))
    if (process_name(p).starts_with(name)) return true;
  return false;
}

// The caller's environment without what would change what is measured (the
// bench decides the display and the data folder; a Wayland session or a
// caller's WebKit switches would change the picture), with its own HOME.
inline std::vector<std::string> base_environment(const std::filesystem::path& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
        v.starts_with("APPDATA=") || v.starts_with("WEBKIT_") || v.starts_with("LIBGL_") ||
        v.starts_with("HOME=") || v.starts_with("XDG_"))
      continue;
    env.push_back(v);
  }
  env.push_back("HOME=" + home.string());
  return env;
}

// A virtual X display of its own; none when Xvfb did not start.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string name;  // ":N"
};

inline std::optional<VirtualDisplay> start_virtual_display(const std::filesystem::path& home,
                                                           const std::string& screen = "1400x1000x24") {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::nullopt;
  VirtualDisplay display;
  display.pid = start(
      {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"},
      base_environment(home), pipe_fds[1]);
  ::close(pipe_fds[1]);
  // Xvfb may write the number before the newline, and takes connections
  // only once the line is whole: a first read can hold "0" alone, and a
  // client that tried then would find no display.
  std::string line;
  for (char c = 0; line.size() < 16 && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n';) line += c;
  ::close(pipe_fds[0]);
  if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
    stop(display.pid);
    return std::nullopt;
  }
  display.name = ":" + line;
  return display;
}

}  // namespace bench_support
