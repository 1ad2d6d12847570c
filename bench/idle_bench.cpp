// What the launcher costs at rest: CPU time of each process tree over a
// quiet stretch (30 s after a 10 s settle), as a share of one core.
//   - the desktop window under a virtual X display, on an empty data folder
//     and on the full data folder, mascot motion on (the default); beside it
//     WebKit's own MiniBrowser on a blank page on the same display;
//   - the loopback host (`--serve`) on the full data folder with a headless
//     Chromium tab on its page (the tab's renderer, and the launcher itself);
//     beside it the same tab on the same page files from a plain static
//     server, where the page runs without a host.
// Each round runs every case once, in turn, so a machine busy with other
// work weighs on all of them alike; the figures are medians of the rounds.
// DORVO_IDLE_ROUNDS, DORVO_IDLE_SECONDS and DORVO_IDLE_SETTLE change the
// number of rounds (1, so make bench stays within its time; 3 or more on a
// busy machine) and the two stretches; DORVO_IDLE_CASES (a list of
// "empty", "full", "blank", "served", "static") runs only those cases.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "full_data_folder.hpp"
#include "platform/paths.hpp"
#include "process_tree.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench_support::start;
using bench_support::stop;

constexpr const char* CHROMIUM = "/usr/bin/chromium";

int setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// User and system time of one process in clock ticks (0 when it is gone).
std::uint64_t cpu_ticks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const auto close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  std::uint64_t utime = 0, stime = 0;
  // Fields 3 to 13 come before utime (14) and stime (15).
  for (int i = 3; i <= 13; ++i) rest >> field;
  rest >> utime >> stime;
  return utime + stime;
}

bool is_renderer(pid_t pid) {
  return read_text("/proc/" + std::to_string(pid) + "/cmdline").find("--type=renderer") !=
         std::string::npos;
}

using Filter = std::function<bool(pid_t)>;

std::map<pid_t, std::uint64_t> ticks_of(pid_t root, const Filter& keep) {
  std::map<pid_t, std::uint64_t> ticks;
  for (pid_t p : bench_support::tree_of(root))
    if (!keep || keep(p)) ticks[p] = cpu_ticks(p);
  return ticks;
}

// The CPU time the kept processes of the trees spent over `span`, as a
// percentage of one core; a process that appeared meanwhile counts whole.
std::vector<double> share_of_core(const std::vector<std::pair<pid_t, Filter>>& trees,
                                  std::chrono::seconds span) {
  std::vector<std::map<pid_t, std::uint64_t>> before;
  for (const auto& [root, keep] : trees) before.push_back(ticks_of(root, keep));
  const auto from = Clock::now();
  std::this_thread::sleep_for(span);
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
  std::vector<double> shares;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    std::uint64_t spent = 0;
    for (const auto& [pid, now] : ticks_of(trees[i].first, trees[i].second)) {
      const auto then = before[i].find(pid);
      const std::uint64_t earlier = then == before[i].end() ? 0 : then->second;
      spent += now > earlier ? now - earlier : 0;
    }
    shares.push_back(100.0 * static_cast<double>(spent) / hz / seconds);
  }
  return shares;
}

struct Stretches {
  std::chrono::seconds settle;
  std::chrono::seconds measured;
};

// Waits until `ready()` (at most a minute) and the settle time since
// `started` have both passed.
void settle(Clock::time_point started, const Stretches& s, const std::function<bool()>& ready) {
  const auto deadline = started + std::chrono::seconds(60);
  while (ready && !ready() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_until(std::max(Clock::now(), started + s.settle));
}

struct Setup {
  fs::path launcher;
  fs::path page_folder;
  fs::path root;
  std::string display;
  Stretches stretches;
};

// The window on `appdata`'s data folder; drawn once its own picture is written.
double window_share(const Setup& setup, const fs::path& appdata, const std::string& name) {
  const fs::path shot = setup.root / (name + ".png");
  fs::remove(shot);
  auto env = bench_support::base_environment(setup.root);
  env.push_back("DISPLAY=" + setup.display);
  env.push_back("APPDATA=" + appdata.string());
  env.push_back("DORVO_DESKTOP_SNAPSHOT=" + shot.string());
  const auto started = Clock::now();
  const pid_t pid = start({setup.launcher.string()}, env);
  if (pid <= 0) return -1;
  settle(started, setup.stretches, [&] { return fs::exists(shot); });
  const double share =
      fs::exists(shot) ? share_of_core({{pid, {}}}, setup.stretches.measured)[0] : -1;
  stop(pid);
  return share;
}

double blank_page_share(const Setup& setup) {
  auto env = bench_support::base_environment(setup.root);
  env.push_back("DISPLAY=" + setup.display);
  const auto started = Clock::now();
  const pid_t pid = start({bench_support::MINI_BROWSER, "about:blank"}, env);
  if (pid <= 0) return -1;
  settle(started, setup.stretches, [&] { return bench_support::tree_has(pid, "WebKitWebProces"); });
  const double share = share_of_core({{pid, {}}}, setup.stretches.measured)[0];
  stop(pid);
  return share;
}

pid_t start_tab(const Setup& setup, const std::string& url, const std::string& profile) {
  const fs::path data = setup.root / profile;
  fs::remove_all(data);
  return start({CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--user-data-dir=" + data.string(), url},
               bench_support::base_environment(setup.root));
}

// The tab's renderer and the launcher under it, for the page of `--serve`.
std::pair<double, double> served_tab_share(const Setup& setup, const fs::path& appdata) {
  int out[2];
  if (::pipe(out) != 0) return {-1, -1};
  auto env = bench_support::base_environment(setup.root);
  env.push_back("APPDATA=" + appdata.string());
  const pid_t host = start({setup.launcher.string(), "--serve"}, env, out[1]);
  ::close(out[1]);
  std::string line;
  for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) line += c;
  const auto at = line.find("http://");
  if (host <= 0 || at == std::string::npos) {
    ::close(out[0]);
    stop(host);
    return {-1, -1};
  }
  const auto started = Clock::now();
  const pid_t tab = start_tab(setup, line.substr(at), "served-tab");
  settle(started, setup.stretches, {});
  const auto shares = share_of_core({{tab, is_renderer}, {host, {}}}, setup.stretches.measured);
  stop(tab);
  stop(host);
  ::close(out[0]);
  return {shares[0], shares[1]};
}

// The same page files from a static server in this process: no host, so the
// page runs as its browser preview, with the same frame and mascot.
double static_tab_share(const Setup& setup) {
  httplib::Server server;
  if (!server.set_mount_point("/", setup.page_folder.string())) return -1;
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return -1;
  std::thread serving([&] { server.listen_after_bind(); });
  const auto started = Clock::now();
  const pid_t tab =
      start_tab(setup, "http://127.0.0.1:" + std::to_string(port) + "/index.html", "static-tab");
  settle(started, setup.stretches, {});
  const double share = share_of_core({{tab, is_renderer}}, setup.stretches.measured)[0];
  stop(tab);
  server.stop();
  serving.join();
  return share;
}

double median(std::vector<double> values) {
  std::erase_if(values, [](double v) { return v < 0; });
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print_share(const char* what, const std::vector<double>& runs) {
  std::string each;
  for (double v : runs) each += (each.empty() ? "" : ", ") + std::to_string(v).substr(0, 5);
  const double m = median(runs);
  if (m < 0)
    std::printf("%-58s not measured\n", what);
  else
    std::printf("%-58s %6.2f %% of a core  (runs: %s)\n", what, m, each.c_str());
}

// Prints the comparison and its line for make bench's summary table. The
// window's bounds are shares of a core (judged on ours), the tab's a ratio.
struct IdleBound {
  const char* text;
  double share_at_most = -1;  // % of a core
  double ratio_at_most = -1;
};

void print_ratio(const char* what, const std::vector<double>& ours, const std::vector<double>& peer,
                 IdleBound bound) {
  const double a = median(ours), b = median(peer);
  if (a < 0 || b < 0) {
    std::printf("%s: not measured\n", what);
    return;
  }
  const bool met =
      bound.share_at_most >= 0 ? a <= bound.share_at_most : b > 0 && a / b <= bound.ratio_at_most;
  char ratio[32] = "-";
  if (b > 0) std::snprintf(ratio, sizeof ratio, "%.2fx", a / b);
  if (b == 0)
    std::printf("%s: the peer spent no measurable time (bound %s)\n", what, bound.text);
  else
    std::printf("%s = %s (bound %s)\n", what, ratio, bound.text);
  std::printf("RATIO\t%s\t%.2f %%\t%.2f %%\t%s\t%s\t%s\n", what, a, b, ratio, bound.text,
              met ? "met" : "not met");
}

}  // namespace

int main() {
  const fs::path build = fs::canonical("/proc/self/exe").parent_path().parent_path();
  Setup setup;
  setup.launcher = build / "lanternoak-testers";
  setup.page_folder = build / "ui-dist";
  if (!fs::exists(setup.launcher) || ::access("/usr/bin/Xvfb", X_OK) != 0 ||
      !fs::exists(bench_support::MINI_BROWSER) || ::access(CHROMIUM, X_OK) != 0) {
    std::printf("idle: skipped (needs %s, Xvfb, MiniBrowser and Chromium)\n",
                setup.launcher.c_str());
    return 0;
  }
  setup.stretches = {std::chrono::seconds(setting("DORVO_IDLE_SETTLE", 10)),
                     std::chrono::seconds(setting("DORVO_IDLE_SECONDS", 30))};
  const int rounds = setting("DORVO_IDLE_ROUNDS", 1);
  setup.root = fs::temp_directory_path() / ("dorvo-idle-bench-" + std::to_string(::getpid()));
  const fs::path empty = setup.root / "empty", full = setup.root / "full";
  fs::create_directories(empty);
  bench::build_full_folder(full / std::string(platform::APP_IDENTIFIER));
  const auto xvfb = bench_support::start_virtual_display(setup.root);
  if (!xvfb) {
    std::printf("idle: Xvfb did not start\n");
    return 1;
  }
  setup.display = xvfb->name;

  const char* cases = std::getenv("DORVO_IDLE_CASES");
  const auto runs = [&](std::string_view name) {
    return !cases || std::string_view(cases).find(name) != std::string_view::npos;
  };
  std::vector<double> window_empty, window_full, blank, served, core, still;
  for (int round = 0; round < rounds; ++round) {
    if (runs("empty")) window_empty.push_back(window_share(setup, empty, "empty"));
    if (runs("full")) window_full.push_back(window_share(setup, full, "full"));
    if (runs("blank")) blank.push_back(blank_page_share(setup));
    if (runs("served")) {
      const auto [tab, host] = served_tab_share(setup, full);
      served.push_back(tab);
      core.push_back(host);
    }
    if (runs("static")) still.push_back(static_tab_share(setup));
  }
  stop(xvfb->pid);
  std::error_code ignored;
  fs::remove_all(setup.root, ignored);

  std::printf("CPU at rest over %lld s, %lld s after start, median of %d rounds:\n",
              static_cast<long long>(setup.stretches.measured.count()),
              static_cast<long long>(setup.stretches.settle.count()), rounds);
  print_share("window, empty data folder, motion on", window_empty);
  print_share("window, full data folder, motion on", window_full);
  print_share("MiniBrowser, blank page, same display", blank);
  print_share("Chromium tab renderer, --serve, full data folder", served);
  print_share("the launcher under that tab", core);
  print_share("Chromium tab renderer, same page files, static server", still);
  print_ratio("idle window, empty folder vs MiniBrowser blank page", window_empty, blank,
              {"ours <= 1.5 % of a core", 1.5});
  print_ratio("idle window, full folder vs MiniBrowser blank page", window_full, blank,
              {"ours <= 3 % of a core", 3.0});
  print_ratio("idle tab on --serve, full folder vs same page, static server", served, still,
              {"<= 2.00x", -1, 2.0});
  return 0;
}
