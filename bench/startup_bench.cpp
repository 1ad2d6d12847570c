// Start-up of the launcher: process start to the first answered `snapshot`
// over the loopback host, and the resident memory of the process then.
// Against it, interleaved, starting and reaping /bin/true, the floor of any
// process start. Neither side flushes anything.
//
// DORVO_BENCH_DATA may name a data folder to copy in (a full one from the
// Core's fixtures); without it the launcher starts on a fresh folder.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "comparison.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path launcher() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lanternoak-testers";
}

long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

using bench_support::require;

// One start to the first answered snapshot, in seconds; the resident size
// of the launcher then goes into `rss_kib`.
double start_to_first_snapshot(const fs::path& root, std::vector<double>& rss_kib) {
  fs::remove_all(root);
  fs::create_directories(root / "appdata");
  if (const char* data = std::getenv("DORVO_BENCH_DATA"))
    fs::copy(data, root / "appdata" / "com.marrowvista.launcher.testers",
             fs::copy_options::recursive);
  const std::string appdata = "APPDATA=" + (root / "appdata").string();
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("APPDATA=") &&
        !std::string_view(*e).starts_with("DISPLAY="))
      env_text.emplace_back(*e);
  env_text.push_back(appdata);
  std::vector<char*> envp;
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);
  int out[2];
  require(pipe(out) == 0, "pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string exe = launcher().string();
  char serve[] = "--serve";
  char* argv[] = {const_cast<char*>(exe.c_str()), serve, nullptr};

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  require(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0,
          "could not start the launcher");
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  std::smatch m;
  bool answered = false;
  if (std::regex_search(line, m, std::regex(R"(127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))"))) {
    httplib::Client client("127.0.0.1", std::stoi(m[1]));
    auto res = client.Post("/ipc/snapshot", {{"Authorization", "Bearer " + m[2].str()}}, "{}",
                           "application/json");
    answered = res && res->status == 200;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  rss_kib.push_back(static_cast<double>(resident_kib(pid)));
  kill(pid, answered ? SIGTERM : SIGKILL);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  posix_spawn_file_actions_destroy(&actions);
  require(answered, "no snapshot answered; the launcher printed: " + line);
  return seconds;
}

double start_true() {
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  return bench_support::seconds_of([&] {
    pid_t pid = 0;
    require(posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) == 0, "no /bin/true");
    waitpid(pid, nullptr, 0);
  });
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("dorvo-bench-" + std::to_string(getpid()));
  const int status = bench_support::run_guarded("startup bench", [&] {
    std::vector<double> rss_kib;
    bench_support::compare(
        {"start to the first snapshot vs starting /bin/true", bench_support::Bound::none()},
        [&] { return start_to_first_snapshot(root, rss_kib); }, start_true);
    std::vector<double> rss_mib;
    for (double kib : rss_kib) rss_mib.push_back(kib / 1024);
    bench_support::report_samples("launcher resident size at its first snapshot", rss_mib, "MiB", 1,
                                  "none", std::nullopt);
  });
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return status;
}
