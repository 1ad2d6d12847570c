// Loading a full chart cache: a 4,000,000-byte `public-charts-v1.json` with
// 12 entries, read, parsed strictly, 12 hashes recomputed and every entry
// validated, beside `jq empty FILE` and nlohmann's plain parse of the same
// file (read included), interleaved; every side reads the file warm from
// the page cache. A load is bounded by its ratio to each: a third of the
// time jq takes and no more than the plain parse, the check included.
//
// A round of either side lasts a fraction of a second, and on a machine
// whose cores are shared (other work, hyperthread siblings) the rounds run
// for seconds at a time up to three quarters longer than the fastest, on
// either side; a pair's ratio then lands anywhere from half to twice the
// usual one. The jq comparison therefore takes at least 31 pairs and 10 s of
// rounds, so that its median stands on enough pairs not to move with a few
// such rounds: it holds between 0.26x and 0.30x from run to run, quiet or
// busy (twice the pairs narrow it no further), which the bound leaves room
// for.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "charts/chart_cache_file.hpp"
#include "comparison.hpp"
#include "json/key_order.hpp"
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

using bench_support::require;
using bench_support::seconds_of;

double load_ours() {
  return seconds_of([] {
    auto cache = charts::load_chart_cache(cache_file());
    require(cache.documents.size() == charts::MAX_CACHED_CHARTS, "entries dropped");
  });
}

}  // namespace

int main() {
  const int status = bench_support::run_guarded("chart cache bench", [] {
    require(bench_support::shell("command -v jq >/dev/null 2>&1"), "jq is not installed");
    const std::string jq = "jq empty '" + cache_file().string() + "'";
    bench_support::Comparison against_jq{"chart cache load (4,000,000 bytes) vs jq empty",
                                         bench_support::Bound::ratio_at_most(0.33)};
    against_jq.min_pairs = 31;
    against_jq.min_seconds = 10;
    bench_support::compare(against_jq, load_ours, [&] {
      return seconds_of([&] { require(bench_support::shell(jq), "jq failed"); });
    });
    bench_support::compare({"chart cache load (4,000,000 bytes) vs read + nlohmann parse",
                            bench_support::Bound::ratio_at_most(1.0)},
                           load_ours, [] {
                             return seconds_of([] {
                               std::ifstream in(cache_file(), std::ios::binary);
                               const std::string text((std::istreambuf_iterator<char>(in)),
                                                      std::istreambuf_iterator<char>());
                               require(!nlohmann::json::parse(text).empty(), "parse failed");
                             });
                           });
  });
  std::filesystem::remove_all(bench_dir());
  return status;
}
