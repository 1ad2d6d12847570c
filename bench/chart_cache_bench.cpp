// Loading a full chart cache: a 4,000,000-byte `public-charts-v1.json` with
// 12 entries, read, parsed strictly, 12 hashes recomputed and every entry
// validated, beside `jq empty FILE` and nlohmann's plain parse of the same
// file (read included) in the same run. The budget of a load is 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "charts/chart_cache_file.hpp"
#include "json/key_order.hpp"
#include "ratio_reporter.hpp"
#include "support/chart_documents.hpp"

namespace {

const std::filesystem::path& bench_dir() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("dorvo-chart-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Twelve documents of one selection, their rows as many as fit, the first
// one padded so the pretty file is exactly 4,000,000 bytes.
std::string cache_text_of(unsigned rows, std::size_t padding) {
  charts::Cache cache;
  for (unsigned n = 0; n < charts::MAX_CACHED_CHARTS; ++n) {
    const std::string day = "2024-05-" + std::string(n < 9 ? "0" : "") + std::to_string(n + 1);
    json::Value reply = test_support::chart_reply(n + 1, day, "interest", "7d", rows);
    if (n == 0) reply["padding"] = std::string(padding, 'p');
    cache.documents.insert(cache.documents.begin(), charts::make_saved(reply).value());
  }
  return charts::cache_file_text(cache).value();
}

const std::filesystem::path& cache_file() {
  static const auto file = [] {
    unsigned rows = 100;
    const std::size_t sample = cache_text_of(rows, 0).size();
    rows = static_cast<unsigned>(rows * 3'950'000.0 / static_cast<double>(sample));
    const std::size_t bare = cache_text_of(rows, 0).size();
    const std::string text = cache_text_of(rows, charts::MAX_CHART_CACHE_FILE_BYTES - bare);
    const auto path = bench_dir() / charts::CHART_CACHE_FILE;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }();
  return file;
}

void BM_LoadChartCache(benchmark::State& state) {
  const auto& file = cache_file();
  for (auto _ : state) {
    auto cache = charts::load_chart_cache(file);
    if (cache.documents.size() != charts::MAX_CACHED_CHARTS) state.SkipWithError("entries dropped");
    benchmark::DoNotOptimize(cache);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_LoadChartCache)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_JqEmpty(benchmark::State& state) {
  if (std::system("command -v jq >/dev/null 2>&1") != 0) {
    state.SkipWithError("jq is not installed");
    return;
  }
  const std::string command = "jq empty '" + cache_file().string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("jq failed");
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(cache_file())));
}
BENCHMARK(BM_JqEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_NlohmannParse(benchmark::State& state) {
  const auto& file = cache_file();
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(file)));
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench_support::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("BM_LoadChartCache", "BM_JqEmpty", "none; the load's budget is 50 ms");
  reporter.print_ratio("BM_LoadChartCache", "BM_NlohmannParse", "none; the load's budget is 50 ms");
  const double load_ms = reporter.find("BM_LoadChartCache");
  if (load_ms > 0) std::printf("load_chart_cache: %.1f ms (budget 50 ms)\n", load_ms);
  std::filesystem::remove_all(bench_dir());
  benchmark::Shutdown();
  return 0;
}
