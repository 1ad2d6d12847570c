// Draining a data-preparation extractor's output: the test suite's fake
// extractor writes 512 MiB across its two streams; the launcher's capture
// threads read both pipes to their end (the first 2 MiB into the log), side
// by side with the same program piped into `cat` writing to /dev/null. The
// ratio is the time of ours over cat's: at most 1.11 keeps the extractor at
// 90 % or more of the throughput it has into cat.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.hpp"
#include "preparation/preparation_log.hpp"
#include "ratio_reporter.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t STREAM_BYTES = 256ull * 1024 * 1024;

struct Fixture {
  fs::path folder;
  fs::path extractor;
  fs::path script;

  Fixture() {
    folder = fs::temp_directory_path() / ("dorvo-capture-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    extractor = fs::canonical("/proc/self/exe").parent_path().parent_path() / "test-programs" /
                "fake_extractor";
    script = folder / "disc.iso";
    std::ofstream(script) << R"({"stdout": )" << STREAM_BYTES << R"(, "stderr": )" << STREAM_BYTES
                          << "}";
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_CaptureThreads(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    platform::SpawnRequest request{f.extractor, {"extractor.exe", "--game", "jak1", f.script.string()},
                                   f.folder};
    request.null_input = request.capture_output = request.new_session = true;
    auto child = platform::system_processes().spawn(request);
    if (!child) {
      state.SkipWithError(child.error().c_str());
      return;
    }
    auto log = downloads::open_preparation_log(f.folder);
    if (!log) {
      state.SkipWithError(log.error().c_str());
      return;
    }
    auto pipes = (*child)->take_output_pipes();
    std::thread out(downloads::capture_pipe_output, *log, std::move(pipes.output));
    std::thread err(downloads::capture_pipe_output, *log, std::move(pipes.errors));
    out.join();
    err.join();
    if ((*child)->wait().value_or(-1) != 0) state.SkipWithError("the extractor failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * 2 * STREAM_BYTES));
}

void BM_PipedIntoCat(benchmark::State& state) {
  auto& f = fixture();
  const std::string command = "'" + f.extractor.string() + "' extractor.exe --game jak1 '" +
                              f.script.string() + "' 2>&1 | cat > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the pipeline failed");
      return;
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * 2 * STREAM_BYTES));
}

BENCHMARK(BM_CaptureThreads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PipedIntoCat)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench_support::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("BM_CaptureThreads", "BM_PipedIntoCat", "<= 1.11x");
  benchmark::Shutdown();
  return 0;
}
