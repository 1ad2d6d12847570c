// Package extraction beside `unzip -q -d` followed by the same per-file
// fsync, for a 200 MB package and for 50,000 small files; the checking pass
// over 50,000 entries (target: under 100 ms) beside `unzip -l`; and
// hash_file_sha256 beside `openssl dgst -sha256` on the same 512 MiB file
// (target: at least 90 % of its throughput). Each pair prints its ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "installation/package_extraction.hpp"
#include "library/executable_inspection.hpp"
#include "platform/zip_archive.hpp"

namespace {

namespace fs = std::filesystem;

fs::path bench_folder() {
  static const fs::path folder =
      fs::temp_directory_path() / ("dorvo-extraction-bench-" + std::to_string(::getpid()));
  return folder;
}

// Bytes that deflate to about half: words from a small alphabet, then noise.
std::string package_bytes(std::size_t size, std::mt19937_64& random) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t r = random();
    for (std::size_t k = 0; k < 8 && i + k < size; ++k) {
      const char c = char((r >> (8 * k)) & 0xFF);
      bytes[i + k] = (i / 4096) % 2 ? c : char('a' + (c & 15));
    }
  }
  return bytes;
}

// Writes a ZIP with libzip (Deflate, the form release packages use).
fs::path make_package(const std::string& name, std::size_t files, std::size_t file_bytes) {
  const fs::path path = bench_folder() / name;
  if (fs::exists(path)) return path;
  fs::create_directories(bench_folder());
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  std::mt19937_64 random(42);
  std::vector<std::string> contents;
  contents.reserve(files);
  if (!archive) std::abort();
  zip_add_dir(archive, "Game");
  contents.push_back(package_bytes(1024, random));
  auto* exe = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
  zip_file_add(archive, "Game/Game.exe", exe, ZIP_FL_ENC_UTF_8);
  for (std::size_t i = 0; i < files; ++i) {
    contents.push_back(package_bytes(file_bytes, random));
    const std::string entry =
        "Game/data/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".dat";
    auto* source = zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
    zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
  }
  if (zip_close(archive) != 0) std::abort();
  return path;
}

fs::path big_package() {
  return make_package("big.zip", 50, 4'000'000);
}
// DORVO_BENCH_SMALL_FILES sets another count for a quicker look.
fs::path many_files_package() {
  const char* count = std::getenv("DORVO_BENCH_SMALL_FILES");
  return make_package("many.zip", count ? std::stoul(count) : 49'990, 200);
}

std::map<std::string, double>& seconds_per_run() {
  static std::map<std::string, double> seconds;
  return seconds;
}

// Seconds `work` takes.
template <class F>
double timed(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The mean time of a shell command over the benchmark's iterations.
void run_command(benchmark::State& state, const std::string& command, const std::string& key) {
  double total = 0;
  for (auto _ : state) {
    total += timed([&] {
      if (std::system(command.c_str()) != 0) state.SkipWithError(command.c_str());
    });
  }
  seconds_per_run()[key] = total / double(state.iterations());
}

int fsync_file(const char* path, const struct stat*, int type, struct FTW*) {
  if (type != FTW_F) return 0;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return 0;
}

void extract_ours(benchmark::State& state, const fs::path& package, const std::string& key) {
  const downloads::JobProgressContext context{
      [](std::string_view, std::uint64_t, std::uint64_t, downloads::JobStatus, std::uint64_t) {
        return Status{};
      },
      "bench-1", 0};
  double total = 0;
  for (auto _ : state) {
    const fs::path destination = bench_folder() / "ours";
    fs::remove_all(destination);
    ::sync();
    downloads::StagingLedger ledger(destination);
    Result<downloads::StagedPackage> staged;
    total += timed([&] {
      staged = downloads::extract_package_zip(package, destination, "Game.exe",
                                              downloads::ProgressMapping::whole, context, ledger);
    });
    if (!staged) state.SkipWithError(staged.error().c_str());
  }
  seconds_per_run()[key] = total / double(state.iterations());
}

void extract_unzip(benchmark::State& state, const fs::path& package, const std::string& key) {
  double total = 0;
  for (auto _ : state) {
    const fs::path destination = bench_folder() / "unzip";
    fs::remove_all(destination);
    ::sync();
    const std::string command =
        "unzip -q -d '" + destination.string() + "' '" + package.string() + "'";
    total += timed([&] {
      if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
      ::nftw(destination.c_str(), fsync_file, 64, FTW_PHYS);
    });
  }
  seconds_per_run()[key] = total / double(state.iterations());
}

void BM_Extract200MB(benchmark::State& state) {
  extract_ours(state, big_package(), "big-ours");
}
void BM_Unzip200MBWithFsync(benchmark::State& state) {
  extract_unzip(state, big_package(), "big-unzip");
}
void BM_Extract50000Files(benchmark::State& state) {
  extract_ours(state, many_files_package(), "many-ours");
}
void BM_Unzip50000FilesWithFsync(benchmark::State& state) {
  extract_unzip(state, many_files_package(), "many-unzip");
}

void BM_CheckingPass50000(benchmark::State& state) {
  const fs::path package = many_files_package();
  double total = 0;
  for (auto _ : state) {
    Result<std::vector<downloads::PlannedEntry>> planned;
    total += timed([&] {
      auto archive = platform::ZipArchive::open(package);
      planned = downloads::check_package_entries(*archive);
    });
    if (!planned) state.SkipWithError(planned.error().c_str());
  }
  seconds_per_run()["check-ours"] = total / double(state.iterations());
}

void BM_UnzipList50000(benchmark::State& state) {
  run_command(state, "unzip -l '" + many_files_package().string() + "' >/dev/null", "check-unzip");
}

fs::path hash_input() {
  const fs::path path = bench_folder() / "hash.bin";
  if (!fs::exists(path)) {
    fs::create_directories(bench_folder());
    std::mt19937_64 random(7);
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> block(1 << 17);
    for (int i = 0; i < 512; ++i) {
      for (auto& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
    }
  }
  return path;
}

void BM_HashFileSha256(benchmark::State& state) {
  const fs::path path = hash_input();
  (void)library::hash_file_sha256(path);  // into the page cache first
  double total = 0;
  for (auto _ : state) {
    total += timed([&] {
      auto digest = library::hash_file_sha256(path);
      benchmark::DoNotOptimize(digest);
    });
  }
  seconds_per_run()["hash-ours"] = total / double(state.iterations());
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(path)));
}

void BM_OpensslDgstSha256(benchmark::State& state) {
  run_command(state, "openssl dgst -sha256 '" + hash_input().string() + "' >/dev/null",
              "hash-openssl");
  state.SetBytesProcessed(std::int64_t(state.iterations()) *
                          std::int64_t(fs::file_size(hash_input())));
}

BENCHMARK(BM_Extract200MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Unzip200MBWithFsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Extract50000Files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Unzip50000FilesWithFsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CheckingPass50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UnzipList50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_HashFileSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpensslDgstSha256)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void print_ratio(const char* what, const std::string& ours, const std::string& theirs,
                 const char* target) {
  auto& s = seconds_per_run();
  if (!s.contains(ours) || !s.contains(theirs)) return;
  std::printf("%-44s ours %9.1f ms, theirs %9.1f ms, ratio %.2f (%s)\n", what, s[ours] * 1000,
              s[theirs] * 1000, s[ours] / s[theirs], target);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratio("200 MB package vs unzip + fsync", "big-ours", "big-unzip", "target <= 1.25");
  print_ratio("50,000 files vs unzip + fsync", "many-ours", "many-unzip", "target <= 1.25");
  print_ratio("checking pass, 50,000 entries vs unzip -l", "check-ours", "check-unzip",
              "target: ours under 100 ms");
  print_ratio("hash_file_sha256 vs openssl dgst (time)", "hash-ours", "hash-openssl",
              "target <= 1.11, i.e. >= 90 % throughput");
  std::error_code ignored;
  fs::remove_all(bench_folder(), ignored);
  return 0;
}
