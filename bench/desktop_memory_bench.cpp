// The desktop window's memory: the launcher's whole process tree (the
// window and WebKit's helper processes) under a virtual X display, five
// seconds after start with an empty library, once its window has drawn the
// page. Proportional set size, summed from /proc/<pid>/smaps_rollup, so
// shared libraries count once across the tree. Alongside: WebKit's own
// MiniBrowser from Debian showing the same page file, and showing a blank
// page (what WebKit itself holds on this machine), measured the same way in
// the same run. Each comparison alternates ours and MiniBrowser, five pairs,
// and its ratio is the median of the pairs' ratios.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comparison.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto SETTLE = std::chrono::seconds(5);
constexpr const char* MINI_BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

pid_t start(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int stdout_fd = -1) {
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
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

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The process and every descendant, from the parent links in /proc.
std::set<pid_t> tree_of(pid_t root) {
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

// Pss of one process in KiB (0 when it is gone).
std::uint64_t pss_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("Pss:")) return std::stoull(line.substr(4));
  return 0;
}

struct Measure {
  double pss_mib = 0;
  std::size_t processes = 0;
  bool drawn = false;
};

// Starts `args` on `display`, waits until `drawn()` says the window shows
// its page and SETTLE has passed since the start, then sums the tree's Pss.
// A process of the tree whose name starts with `name`.
bool tree_has(pid_t root, std::string_view name) {
  for (pid_t p : tree_of(root)) {
    std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
    std::string found;
    std::getline(comm, found);
    if (found.starts_with(name)) return true;
  }
  return false;
}

template <class Drawn>
Measure measure(const std::vector<std::string>& args, std::vector<std::string> env,
                const std::string& display, Drawn drawn) {
  env.push_back("DISPLAY=" + display);
  const auto started = Clock::now();
  const pid_t pid = start(args, env);
  Measure m;
  if (pid <= 0) return m;
  const auto deadline = started + std::chrono::seconds(60);
  while (!(m.drawn = drawn(pid)) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_until(std::max(Clock::now(), started + SETTLE));
  std::uint64_t kib = 0;
  const auto tree = tree_of(pid);
  for (pid_t p : tree) {
    const auto one = pss_kib(p);
    kib += one;
    if (std::getenv("DORVO_BENCH_VERBOSE")) {
      std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
      std::string name;
      std::getline(comm, name);
      std::printf("  %-24s %8.1f MiB\n", name.c_str(), static_cast<double>(one) / 1024.0);
    }
  }
  m.pss_mib = static_cast<double>(kib) / 1024.0;
  m.processes = tree.size();
  stop(pid);
  return m;
}

std::vector<std::string> base_environment(const fs::path& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    // The bench decides the display and the data folder; a Wayland session
    // or a caller's WebKit switches would change what is measured.
    if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
        v.starts_with("APPDATA=") || v.starts_with("WEBKIT_") || v.starts_with("LIBGL_") ||
        v.starts_with("HOME=") || v.starts_with("XDG_"))
      continue;
    env.push_back(v);
  }
  env.push_back("HOME=" + home.string());
  return env;
}

}  // namespace

int main(int, char** argv) {
  const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
  const fs::path launcher = build / "lanternoak-testers";
  const fs::path page = build / "ui-dist" / "index.html";
  if (!fs::exists(launcher) || ::access("/usr/bin/Xvfb", X_OK) != 0) {
    std::printf("desktop memory: skipped (needs %s and Xvfb)\n", launcher.c_str());
    return 0;
  }
  const fs::path root =
      fs::temp_directory_path() / ("dorvo-desktop-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);

  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return 1;
  const pid_t xvfb = start(
      {"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"},
      base_environment(root), pipe_fds[1]);
  ::close(pipe_fds[1]);
  char buf[16] = {};
  const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf - 1);
  ::close(pipe_fds[0]);
  if (n <= 0) {
    stop(xvfb);
    std::printf("desktop memory: Xvfb did not start\n");
    return 1;
  }
  const std::string display = ":" + std::string(buf, static_cast<std::size_t>(n - 1));

  // The launcher: an empty data folder, and its own picture of the window
  // once the page has loaded (the smoke test's sign that it is drawn).
  const fs::path shot = root / "window.png";
  auto env = base_environment(root);
  env.push_back("APPDATA=" + (root / "appdata").string());
  env.push_back("DORVO_DESKTOP_SNAPSHOT=" + shot.string());
#ifdef DORVO_BENCH_ENV
  env.push_back(DORVO_BENCH_ENV);
#endif
  const auto web_process_runs = [](pid_t pid) { return tree_has(pid, "WebKitWebProces"); };
  const auto ours = [&] {
    fs::remove(shot);
    const Measure m =
        measure({launcher.string()}, env, display, [&](pid_t) { return fs::exists(shot); });
    bench_support::require(m.drawn, "the launcher's window was not drawn");
    return m.pss_mib;
  };
  // MiniBrowser gives no sign of a drawn page: its web process running
  // stands for it.
  const auto mini_browser = [&](const std::string& url) {
    return [&, url] {
      return measure({MINI_BROWSER, url}, base_environment(root), display, web_process_runs)
          .pss_mib;
    };
  };
  const int status = bench_support::run_guarded("desktop memory bench", [&] {
    bench_support::require(fs::exists(MINI_BROWSER) && fs::exists(page),
                           "needs WebKit's MiniBrowser and the built page");
    bench_support::Comparison same{"desktop process tree Pss vs MiniBrowser on the same page",
                                   bench_support::Bound::none()};
    same.unit = "MiB";
    same.warm_up = false;
    bench_support::compare(same, ours, mini_browser("file://" + page.string()));
    bench_support::Comparison blank = same;
    blank.what = "desktop process tree Pss vs MiniBrowser on a blank page";
    bench_support::compare(blank, ours, mini_browser("about:blank"));
  });

  stop(xvfb);
  std::error_code ignored;
  fs::remove_all(root, ignored);

  (void)argv;
  return status;
}
