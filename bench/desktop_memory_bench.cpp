// The desktop window's memory: the launcher's whole process tree (the
// window and WebKit's helper processes) under a virtual X display, five
// seconds after start with an empty library, once its window has drawn the
// page. Proportional set size, summed from /proc/<pid>/smaps_rollup, so
// shared libraries count once across the tree. Pss splits a shared page
// among every process on the machine that maps it, so other WebKit programs
// running meanwhile lower both sides alike: the pairs' ratio holds, the
// absolute figures move with what else runs. Alongside: WebKit's own
// MiniBrowser from Debian showing the same page file, and showing a blank
// page (what WebKit itself holds on this machine), measured the same way in
// the same run. A round measures ours, then MiniBrowser on the same page,
// then MiniBrowser on a blank page, five rounds; each comparison pairs the
// launcher of a round with its MiniBrowser of the same round, and its ratio
// is the median of the pairs' ratios.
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
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comparison.hpp"
#include "process_tree.hpp"

namespace {

namespace fs = std::filesystem;
using bench_support::base_environment;
using bench_support::MINI_BROWSER;
using bench_support::start;
using bench_support::stop;
using bench_support::tree_has;
using bench_support::tree_of;
using Clock = std::chrono::steady_clock;

constexpr auto SETTLE = std::chrono::seconds(5);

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
  bool ran_to_the_end = false;  // the program was still running when measured
};

// `log` (when named) takes the program's output and errors, so that a
// failure can say what the program said.
template <class Drawn>
Measure measure(const std::vector<std::string>& args, std::vector<std::string> env,
                const std::string& display, Drawn drawn, const fs::path& log = {}) {
  env.push_back("DISPLAY=" + display);
  const int log_fd =
      log.empty() ? -1 : ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const auto started = Clock::now();
  const pid_t pid = start(args, env, log_fd, log_fd);
  if (log_fd >= 0) ::close(log_fd);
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
  m.ran_to_the_end = ::waitpid(pid, nullptr, WNOHANG) == 0;
  stop(pid);
  return m;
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

  const auto xvfb = bench_support::start_virtual_display(root);
  if (!xvfb) {
    std::printf("desktop memory: Xvfb did not start\n");
    return 1;
  }
  const std::string display = xvfb->name;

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
  const fs::path log = root / "launcher.log";
  const auto ours = [&] {
    fs::remove(shot);
    const Measure m = measure(
        {launcher.string()}, env, display, [&](pid_t) { return fs::exists(shot); }, log);
    if (!m.drawn) {
      std::ifstream in(log);
      const std::string said((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      bench_support::require(false, std::string("the launcher's window was not drawn (it had ") +
                                        (m.ran_to_the_end ? "kept running" : "ended") +
                                        "; it said: \"" + said.substr(0, 2000) + "\")");
    }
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
    bench_support::Comparison blank = same;
    blank.what = "desktop process tree Pss vs MiniBrowser on a blank page";
    const auto same_page = mini_browser("file://" + page.string());
    const auto blank_page = mini_browser("about:blank");
    std::vector<double> launcher, on_same, on_blank;
    for (int round = 0; round < same.min_pairs; ++round) {
      launcher.push_back(ours());
      on_same.push_back(same_page());
      on_blank.push_back(blank_page());
    }
    bench_support::report_pairs(same, launcher, on_same);
    bench_support::report_pairs(blank, launcher, on_blank);
  });

  stop(xvfb->pid);
  std::error_code ignored;
  fs::remove_all(root, ignored);

  (void)argv;
  return status;
}
