// Draining a data-preparation extractor's output: the test suite's fake
// extractor writes 512 MiB across its two streams; the launcher's capture
// threads read both pipes to their end (the first 2 MiB into the log), side
// by side with the same program piped into `cat` writing to /dev/null. The
// ratio is the time of ours over cat's: at most 1.11 keeps the extractor at
// 90 % or more of the throughput it has into cat. The two run interleaved
// (64 MiB per stream in a quick run); neither side flushes anything.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "comparison.hpp"
#include "platform/process.hpp"
#include "preparation/preparation_log.hpp"

namespace {

namespace fs = std::filesystem;

const std::uint64_t STREAM_BYTES = bench_support::sized(256ull, 64ull) * 1024 * 1024;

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

using bench_support::require;

void capture_threads() {
  auto& f = fixture();
  platform::SpawnRequest request{
      f.extractor, {"extractor.exe", "--game", "jak1", f.script.string()}, f.folder};
  request.null_input = request.capture_output = request.new_session = true;
  auto child = platform::system_processes().spawn(request);
  require(bool(child), child ? "" : child.error());
  auto log = preparation::open_preparation_log(f.folder);
  require(bool(log), log ? "" : log.error());
  auto pipes = (*child)->take_output_pipes();
  std::thread out(preparation::capture_pipe_output, *log, std::move(pipes.output));
  std::thread err(preparation::capture_pipe_output, *log, std::move(pipes.errors));
  out.join();
  err.join();
  require((*child)->wait().value_or(-1) == 0, "the extractor failed");
}

}  // namespace

int main() {
  return bench_support::run_guarded("preparation capture bench", [] {
    auto& f = fixture();
    const std::string command = "'" + f.extractor.string() + "' extractor.exe --game jak1 '" +
                                f.script.string() + "' 2>&1 | cat > /dev/null";
    bench_support::compare(
        {"capture of 2 x " + std::to_string(STREAM_BYTES >> 20) + " MiB vs piped into cat",
         bench_support::Bound::ratio_at_most(1.11)},
        [] { return bench_support::seconds_of(capture_threads); },
        [&] {
          return bench_support::seconds_of(
              [&] { require(bench_support::shell(command), "the pipeline failed"); });
        });
  });
}
