// What the launcher costs at rest, against a peer doing the same work in the
// same run: CPU time (as a share of one core) and wakeups a second of each
// process tree over a quiet stretch after a settle.
//   - the desktop window under a virtual X display, on an empty data folder
//     and on the full data folder, mascot motion on (the default), against
//     WebKit's own MiniBrowser showing the same page files, drawn as the
//     window draws, from a static server in this process that answers the
//     page's polls with the launcher's own replies on that folder (the
//     page's loopback form: the same frame, mascot and polls);
//   - the loopback host (`--serve`) on the full data folder with a headless
//     Chromium tab on its page (the tab's renderer and the launcher), against
//     the same tab on the same static server (the tab's renderer).
// The static server's own few microseconds a poll are not counted.
// The sides of a round run at the same moment, each on a display of its
// own, so a machine whose load changes from one minute to the next weighs on
// all of them alike; the window comparison and the tab comparison run side
// by side too, the tab's launcher on a data folder of its own (a process's
// CPU time and its wakeups are its own, whatever else runs beside it, and
// the round is mostly a wait). The first round warms the caches and is
// dropped, and each figure is the median of the pairs that follow, with its
// spread.
// A wakeup is a thread going to sleep and being woken again: the voluntary
// context switches of every thread of the tree.
// DORVO_IDLE_PAIRS, DORVO_IDLE_SECONDS and DORVO_IDLE_SETTLE change the
// number of pairs after the warm-up and the two stretches; DORVO_IDLE_CASES
// ("window", "tab") runs only those comparisons.
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "comparison.hpp"
#include "full_data_folder.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "platform/paths.hpp"
#include "process_tree.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench_support::start;
using bench_support::stop;

constexpr const char* CHROMIUM = "/usr/bin/chromium";
// The window's bounds: the issue of a window at rest is how often it wakes
// the machine and how much more than the browser engine alone it spends.
constexpr double WINDOW_CPU_RATIO = 2.0;
constexpr double WINDOW_WAKEUPS = 10.0;
constexpr double TAB_CPU_RATIO = 2.0;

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

// What one thread has spent so far: run time and voluntary switches.
struct Spent {
  double cpu_seconds = 0;
  std::uint64_t wakeups = 0;
};

Spent thread_spent(const fs::path& task) {
  Spent spent;
  std::ifstream schedstat(task / "schedstat");
  std::uint64_t run_ns = 0;
  if (schedstat >> run_ns) spent.cpu_seconds = static_cast<double>(run_ns) / 1e9;
  std::ifstream status(task / "status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("voluntary_ctxt_switches:"))
      spent.wakeups = std::stoull(line.substr(line.find(':') + 1));
  return spent;
}

using Filter = std::function<bool(pid_t)>;

bool is_renderer(pid_t pid) {
  return read_text("/proc/" + std::to_string(pid) + "/cmdline").find("--type=renderer") !=
         std::string::npos;
}

// Every thread of the kept processes of the tree under `root`, by its
// /proc task path.
std::map<std::string, Spent> threads_of(pid_t root, const Filter& keep) {
  std::map<std::string, Spent> threads;
  for (pid_t p : bench_support::tree_of(root)) {
    if (keep && !keep(p)) continue;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(p) + "/task", ec))
      threads[task.path().string()] = thread_spent(task.path());
  }
  return threads;
}

// One side's figures over a stretch.
struct Figures {
  double cpu_percent = -1;  // of one core
  double wakeups_per_second = -1;
};

// A process tree measured over the stretch, or the kept processes of it.
struct Measured {
  pid_t root = -1;
  Filter keep;
};

using Sample = std::map<std::string, Spent>;

// What was spent between two samples; a thread that appeared meanwhile
// counts whole.
Spent spent_between(const Sample& before, const Sample& after) {
  Spent spent;
  for (const auto& [task, now] : after) {
    const auto then = before.find(task);
    const Spent earlier = then == before.end() ? Spent{} : then->second;
    spent.cpu_seconds += std::max(0.0, now.cpu_seconds - earlier.cpu_seconds);
    spent.wakeups += now.wakeups > earlier.wakeups ? now.wakeups - earlier.wakeups : 0;
  }
  return spent;
}

// The figures of each side (the sum of its measured parts) over `span`.
std::vector<Figures> measure(const std::vector<std::vector<Measured>>& sides,
                             std::chrono::seconds span) {
  std::vector<std::vector<Sample>> before;
  for (const auto& side : sides) {
    before.emplace_back();
    for (const auto& m : side) before.back().push_back(threads_of(m.root, m.keep));
  }
  const auto from = Clock::now();
  std::this_thread::sleep_for(span);
  const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
  std::vector<Figures> figures;
  for (std::size_t i = 0; i < sides.size(); ++i) {
    Spent total;
    for (std::size_t j = 0; j < sides[i].size(); ++j) {
      const Spent s = spent_between(before[i][j], threads_of(sides[i][j].root, sides[i][j].keep));
      total.cpu_seconds += s.cpu_seconds;
      total.wakeups += s.wakeups;
    }
    figures.push_back(
        {100.0 * total.cpu_seconds / seconds, static_cast<double>(total.wakeups) / seconds});
  }
  return figures;
}

struct Stretches {
  std::chrono::seconds settle;
  std::chrono::seconds measured;
};

// Waits until each of `ready` holds (at most a minute) and the settle time
// since `started` has passed.
bool settle(Clock::time_point started, const Stretches& s,
            const std::vector<std::function<bool()>>& ready) {
  const auto deadline = started + std::chrono::seconds(60);
  for (const auto& r : ready)
    while (!r() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::this_thread::sleep_until(std::max(Clock::now(), started + s.settle));
  return std::all_of(ready.begin(), ready.end(), [](const auto& r) { return r(); });
}

// Start-up is over once every side spends less than this share of a core
// over a few seconds: on a busy machine the full folder's page takes far
// longer than on a quiet one to draw and come to rest, and a fixed settle
// would measure its start-up there.
constexpr double QUIET_PERCENT = 8.0;
constexpr std::chrono::seconds QUIET_SPAN{3};
constexpr std::chrono::seconds QUIET_LIMIT{90};

// Waits until every side is quiet, at most QUIET_LIMIT after `started`.
void wait_for_quiet(Clock::time_point started, const std::vector<std::vector<Measured>>& sides) {
  while (Clock::now() < started + QUIET_LIMIT) {
    const auto figures = measure(sides, QUIET_SPAN);
    if (std::all_of(figures.begin(), figures.end(),
                    [](const Figures& f) { return f.cpu_percent < QUIET_PERCENT; }))
      return;
  }
}

struct Setup {
  fs::path launcher;
  fs::path page_folder;
  fs::path root;
  fs::path empty, full;
  fs::path served_full;               // the same full folder, for the tab's launcher
  std::vector<std::string> displays;  // one per side of the window round
  Stretches stretches;
};

std::vector<std::string> display_environment(const Setup& setup, const std::string& display) {
  auto env = bench_support::base_environment(setup.root);
  env.push_back("DISPLAY=" + display);
  return env;
}

// A window on `appdata`'s data folder; drawn once its own picture is written.
struct Window {
  pid_t pid = -1;
  fs::path shot;
};

Window start_window(const Setup& setup, const fs::path& appdata, const std::string& display,
                    const std::string& name) {
  Window w;
  w.shot = setup.root / (name + ".png");
  fs::remove(w.shot);
  auto env = display_environment(setup, display);
  env.push_back("APPDATA=" + appdata.string());
  env.push_back("DORVO_DESKTOP_SNAPSHOT=" + w.shot.string());
  w.pid = start({setup.launcher.string()}, env);
  return w;
}

// The launcher's `--serve` on a data folder: its pid and its page's URL.
struct Served {
  pid_t pid = -1;
  std::string url;
  int out = -1;
};

Served start_served(const Setup& setup, const fs::path& appdata) {
  Served served;
  int out[2];
  // Close-on-exec: the window round starts its programs from another
  // thread meanwhile, and none of them may hold the launcher's output open.
  if (::pipe2(out, O_CLOEXEC) != 0) return served;
  auto env = bench_support::base_environment(setup.root);
  env.push_back("APPDATA=" + appdata.string());
  served.pid = start({setup.launcher.string(), "--serve"}, env, out[1]);
  ::close(out[1]);
  served.out = out[0];
  std::string line;
  for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) line += c;
  if (const auto at = line.find("http://"); at != std::string::npos) served.url = line.substr(at);
  return served;
}

void stop_served(Served& served) {
  stop(served.pid);
  if (served.out >= 0) ::close(served.out);
  served = {};
}

// The launcher's reply to one command, as the page asks for it.
std::optional<std::string> ask(const Served& served, const std::string& command,
                               const std::string& args) {
  const auto origin_end = served.url.find('/', std::string_view("http://").size());
  const auto token_at = served.url.find("token=");
  if (origin_end == std::string::npos || token_at == std::string::npos) return std::nullopt;
  const std::string origin = served.url.substr(0, origin_end);
  httplib::Client client(origin);
  const std::string token =
      served.url.substr(token_at + 6, served.url.find('&', token_at) - (token_at + 6));
  const httplib::Headers headers{{"Authorization", "Bearer " + token}, {"Origin", origin}};
  auto reply = client.Post("/ipc/" + command, headers, args, "application/json");
  if (!reply || reply->status != 200) return std::nullopt;
  return reply->body;
}

// The replies of an unchanged launcher on one data folder, by command.
using Replies = std::map<std::string, std::string>;

std::optional<Replies> replies_of(const Served& served) {
  Replies replies;
  for (const auto& [command, args] :
       std::vector<std::pair<std::string, std::string>>{{"snapshot", R"({"includeReleases":true,"holds":{}})"},
                                                        {"launcher_update_status", "{}"},
                                                        {"local_covers", "{}"}}) {
    auto value = ask(served, command, args);
    if (!value) return std::nullopt;
    replies[command] = std::move(*value);
  }
  return replies;
}

std::optional<Replies> capture_replies(const Setup& setup, const fs::path& appdata) {
  Served served = start_served(setup, appdata);
  auto replies = served.url.empty() ? std::nullopt : replies_of(served);
  stop_served(served);
  return replies;
}

// The static peer: the page files, and each command the page asks with the
// launcher's own reply, as the launcher answers while nothing changes: the
// whole state to a page that holds nothing, and to one that holds it that
// nothing moved. What else the page asks at start has no reply to give
// (null).
class StaticPeer {
 public:
  StaticPeer(const fs::path& page_folder, const Replies& replies) : replies_(replies) {
    read_head();
    if (!server_.set_mount_point("/", page_folder.string())) return;
    server_.Post(R"(/ipc/([A-Za-z_:|]+))",
                 [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ > 0) serving_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StaticPeer() {
    server_.stop();
    if (serving_.joinable()) serving_.join();
  }
  // The page's address, with a token so that the page polls as it does in
  // the launcher; empty when the server did not start.
  std::string url() const {
    return port_ > 0 ? "http://127.0.0.1:" + std::to_string(port_) + "/index.html?token=peer" : "";
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) const {
    const auto value = replies_.find(req.matches[1]);
    if (value == replies_.end()) return res.set_content("null", "application/json");
    if (req.matches[1] != "snapshot") return res.set_content(value->second, "application/json");
    const auto asked = json::parse(req.body);
    if (!unchanged_.empty() && asked && asked->contains("holds") && (*asked)["holds"] == holds_)
      return res.set_content(unchanged_, "application/json");
    res.set_content(value->second, "application/json");
  }

  // The whole state's head names the run and version a page then holds.
  void read_head() {
    const auto state = replies_.find("snapshot");
    if (state == replies_.end()) return;
    const auto whole = json::parse(state->second);
    if (!whole || !whole->contains("run") || !whole->contains("version")) return;
    holds_ = {{"run", (*whole)["run"]}, {"version", (*whole)["version"]}};
    unchanged_ = json::Value{{"run", (*whole)["run"]},
                             {"version", (*whole)["version"]},
                             {"since", (*whole)["version"]},
                             {"changes", json::Value::array()}}
                     .dump();
  }
  json::Value holds_;
  std::string unchanged_;

  const Replies& replies_;
  httplib::Server server_;
  int port_ = -1;
  std::thread serving_;
};

// Whether the machine has a GPU that can render (a DRM render node).
bool has_render_node() {
  std::error_code ec;
  for (const auto& node : fs::directory_iterator("/dev/dri", ec))
    if (node.path().filename().string().starts_with("renderD")) return true;
  return false;
}

// MiniBrowser showing the page of `peer`. Without a GPU the window draws
// without accelerated compositing; MiniBrowser is told to draw the same way,
// else it composites through a software GL at every display refresh and
// measures that rather than the page.
pid_t start_mini_browser(const Setup& setup, const StaticPeer& peer, const std::string& display) {
  auto env = display_environment(setup, display);
  if (!has_render_node()) env.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
  return start({bench_support::MINI_BROWSER, peer.url()}, env);
}

// One round of the window comparison, every side at the same moment: the
// window on the empty and on the full folder, and MiniBrowser on the same
// page answered as the launcher answers on each folder.
std::vector<Figures> window_round(const Setup& setup, const StaticPeer& empty_peer,
                                  const StaticPeer& full_peer) {
  const auto started = Clock::now();
  const Window empty = start_window(setup, setup.empty, setup.displays[0], "empty");
  const Window full = start_window(setup, setup.full, setup.displays[1], "full");
  const pid_t peer_empty = start_mini_browser(setup, empty_peer, setup.displays[2]);
  const pid_t peer_full = start_mini_browser(setup, full_peer, setup.displays[3]);
  const auto web_process = [](pid_t root) {
    return [root] { return bench_support::tree_has(root, "WebKitWebProces"); };
  };
  std::vector<Figures> figures(4);
  const std::vector<std::vector<Measured>> sides{
      {{empty.pid, {}}}, {{full.pid, {}}}, {{peer_empty, {}}}, {{peer_full, {}}}};
  if (empty.pid > 0 && full.pid > 0 && peer_empty > 0 && peer_full > 0 &&
      settle(started, setup.stretches,
             {[&] { return fs::exists(empty.shot); }, [&] { return fs::exists(full.shot); },
              web_process(peer_empty), web_process(peer_full)})) {
    wait_for_quiet(started, sides);
    figures = measure(sides, setup.stretches.measured);
  }
  for (pid_t pid : {empty.pid, full.pid, peer_empty, peer_full}) stop(pid);
  return figures;
}

pid_t start_tab(const Setup& setup, const std::string& url, const std::string& profile) {
  const fs::path data = setup.root / profile;
  fs::remove_all(data);
  return start({CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--user-data-dir=" + data.string(), url},
               bench_support::base_environment(setup.root));
}

// One round of the tab comparison, both sides at the same moment: the tab
// on `--serve` on the full folder (its renderer and the launcher), and the
// tab on the static peer answering as the launcher does (its renderer).
std::vector<Figures> tab_round(const Setup& setup, const StaticPeer& full_peer) {
  std::vector<Figures> figures(2);
  Served served = start_served(setup, setup.served_full);
  if (served.url.empty()) {
    stop_served(served);
    return figures;
  }
  const auto started = Clock::now();
  const pid_t ours = start_tab(setup, served.url, "served-tab");
  const pid_t peer = start_tab(setup, full_peer.url(), "static-tab");
  settle(started, setup.stretches, {});
  const std::vector<std::vector<Measured>> sides{{{ours, is_renderer}, {served.pid, {}}},
                                                 {{peer, is_renderer}}};
  // No waiting for quiet here: a headless tab draws its page at every
  // frame, at a share of a core that is the same on both sides.
  figures = measure(sides, setup.stretches.measured);
  stop(ours);
  stop(peer);
  stop_served(served);
  return figures;
}

// The pairs of one comparison: ours and the peer of each round after the
// warm-up.
struct Pairs {
  std::vector<double> ours, peer;
  void add(double a, double b) {
    if (a < 0 || b < 0) return;  // a side that did not start or draw
    ours.push_back(a);
    peer.push_back(b);
  }
};

double load_average() {
  double one = -1;
  std::ifstream("/proc/loadavg") >> one;
  return one;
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
  const int quick = bench_support::quick();
  // The full folder's page, four of them starting at once on a busy
  // machine, takes well over ten seconds to come to rest.
  setup.stretches = {std::chrono::seconds(setting("DORVO_IDLE_SETTLE", quick ? 10 : 20)),
                     std::chrono::seconds(setting("DORVO_IDLE_SECONDS", quick ? 6 : 15))};
  const int pairs = setting("DORVO_IDLE_PAIRS", quick ? 2 : 5);
  setup.root = fs::temp_directory_path() / ("dorvo-idle-bench-" + std::to_string(::getpid()));
  setup.empty = setup.root / "empty";
  setup.full = setup.root / "full";
  setup.served_full = setup.root / "served-full";
  fs::create_directories(setup.empty);
  bench::build_full_folder(setup.full / std::string(platform::APP_IDENTIFIER));
  bench::build_full_folder(setup.served_full / std::string(platform::APP_IDENTIFIER));

  const char* cases = std::getenv("DORVO_IDLE_CASES");
  const auto runs = [&](std::string_view name) {
    return !cases || std::string_view(cases).find(name) != std::string_view::npos;
  };
  // A display for each window and each MiniBrowser.
  std::vector<bench_support::VirtualDisplay> displays;
  for (int i = 0; i < 4 && runs("window"); ++i) {
    const auto display = bench_support::start_virtual_display(setup.root);
    if (!display) {
      std::printf("idle: Xvfb did not start\n");
      for (const auto& d : displays) stop(d.pid);
      return 1;
    }
    displays.push_back(*display);
    setup.displays.push_back(display->name);
  }
  const auto empty_replies = capture_replies(setup, setup.empty);
  const auto full_replies = capture_replies(setup, setup.full);
  if (!empty_replies || !full_replies) {
    std::printf("idle: the launcher's --serve did not answer\n");
    for (const auto& d : displays) stop(d.pid);
    return 1;
  }
  const StaticPeer empty_peer(setup.page_folder, *empty_replies);
  const StaticPeer full_peer(setup.page_folder, *full_replies);

  Pairs empty_cpu, empty_wakeups, full_cpu, full_wakeups, tab_cpu, tab_wakeups;
  std::vector<double> loads;
  for (int round = 0; round <= pairs; ++round) {
    const bool warm_up = round == 0;
    loads.push_back(load_average());
    std::vector<Figures> tab;
    std::thread tab_side;
    if (runs("tab")) tab_side = std::thread([&] { tab = tab_round(setup, full_peer); });
    if (runs("window")) {
      const auto f = window_round(setup, empty_peer, full_peer);
      if (!warm_up) {
        empty_cpu.add(f[0].cpu_percent, f[2].cpu_percent);
        empty_wakeups.add(f[0].wakeups_per_second, f[2].wakeups_per_second);
        full_cpu.add(f[1].cpu_percent, f[3].cpu_percent);
        full_wakeups.add(f[1].wakeups_per_second, f[3].wakeups_per_second);
      }
    }
    if (tab_side.joinable()) tab_side.join();
    if (runs("tab") && !warm_up) {
      tab_cpu.add(tab[0].cpu_percent, tab[1].cpu_percent);
      tab_wakeups.add(tab[0].wakeups_per_second, tab[1].wakeups_per_second);
    }
  }
  loads.push_back(load_average());
  for (const auto& d : displays) stop(d.pid);
  std::error_code ignored;
  fs::remove_all(setup.root, ignored);

  std::printf(
      "at rest over %lld s, %lld s after start, %d pairs after a warm-up round, "
      "load average %.1f to %.1f\n",
      static_cast<long long>(setup.stretches.measured.count()),
      static_cast<long long>(setup.stretches.settle.count()), pairs,
      *std::min_element(loads.begin(), loads.end()), *std::max_element(loads.begin(), loads.end()));
  using bench_support::Bound;
  using bench_support::Comparison;
  const auto report = [](std::string what, Bound bound, const char* unit, const Pairs& p) {
    Comparison c(std::move(what), std::move(bound));
    c.unit = unit;
    if (p.ours.empty())
      std::printf("-- %s: not measured\n", c.what.c_str());
    else
      bench_support::report_pairs(c, p.ours, p.peer);
  };
  if (runs("window")) {
    report("idle window CPU, empty folder vs MiniBrowser, same page and polls",
           Bound::ratio_at_most(WINDOW_CPU_RATIO), "% core", empty_cpu);
    report("idle window wakeups, empty folder vs MiniBrowser, same page and polls",
           Bound::ours_at_most(WINDOW_WAKEUPS), "/s", empty_wakeups);
    report("idle window CPU, full folder vs MiniBrowser, same page and polls",
           Bound::ratio_at_most(WINDOW_CPU_RATIO), "% core", full_cpu);
    report("idle window wakeups, full folder vs MiniBrowser, same page and polls",
           Bound::ours_at_most(WINDOW_WAKEUPS), "/s", full_wakeups);
  }
  if (runs("tab")) {
    report("idle tab CPU on --serve, full folder vs static server answering the polls",
           Bound::ratio_at_most(TAB_CPU_RATIO), "% core", tab_cpu);
    report("idle tab wakeups on --serve, full folder vs static server answering the polls",
           Bound::none(), "/s", tab_wakeups);
  }
  return 0;
}
