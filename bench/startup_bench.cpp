// Start-up of the launcher: process start to the first answered `snapshot`
// over the loopback host, and the resident memory of the process then.
// Beside it, starting and reaping /bin/true, the floor of any process start.
//
// DORVO_BENCH_DATA may name a data folder to copy in (a full one from the
// Core's fixtures); without it the launcher starts on a fresh folder.
#include <benchmark/benchmark.h>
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

void BM_StartToFirstSnapshot(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("dorvo-bench-" + std::to_string(getpid()));
  double rss_total = 0;
  for (auto _ : state) {
    state.PauseTiming();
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
    if (pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string exe = launcher().string();
    char serve[] = "--serve";
    char* argv[] = {const_cast<char*>(exe.c_str()), serve, nullptr};
    state.ResumeTiming();

    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("could not start the launcher");
      return;
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(R"(127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+))"))) {
      state.SkipWithError(("unexpected output: " + line).c_str());
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    httplib::Client client("127.0.0.1", std::stoi(m[1]));
    auto res = client.Post("/ipc/snapshot", {{"Authorization", "Bearer " + m[2].str()}}, "{}",
                           "application/json");
    if (!res || res->status != 200) state.SkipWithError("snapshot failed");

    state.PauseTiming();
    rss_total += static_cast<double>(resident_kib(pid));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    posix_spawn_file_actions_destroy(&actions);
    state.ResumeTiming();
  }
  fs::remove_all(root);
  state.counters["rss_kib"] =
      benchmark::Counter(rss_total / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StartToFirstSnapshot)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_StartTrue(benchmark::State& state) {
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
    waitpid(pid, nullptr, 0);
  }
}
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
