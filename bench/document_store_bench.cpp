// Writing and reading a 64 MiB document through the local document store,
// beside `cp` + `sync` of the same bytes (the floor set by the disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "documents/document_store.hpp"
#include "ratio_reporter.hpp"

namespace {

struct Item {
  std::string id;
  std::uint64_t bytes = 0;
  std::string path;
  bool managed = false;
};

struct BigDocument {
  std::uint32_t version = 1;
  std::vector<Item> items;
};

}  // namespace

template <>
struct json::Record<Item> {
  static constexpr std::string_view name = "Item";
  static constexpr auto fields = std::make_tuple(
      json::required("id", &Item::id), json::required("bytes", &Item::bytes),
      json::required("path", &Item::path), json::required("managed", &Item::managed));
};

template <>
struct json::Record<BigDocument> {
  static constexpr std::string_view name = "BigDocument";
  static constexpr auto fields = std::make_tuple(json::required("version", &BigDocument::version),
                                                 json::required("items", &BigDocument::items));
};

namespace {

constexpr std::uint64_t TARGET_BYTES = 64ull << 20;

std::filesystem::path bench_folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("dorvo-store-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

const BigDocument& big_document() {
  static const BigDocument doc = [] {
    BigDocument d;
    std::uint64_t approx = 0;
    for (std::uint64_t i = 0; approx < TARGET_BYTES; ++i) {
      Item item{"item-" + std::to_string(i), i * 7919,
                "games/some-port/data/archive-" + std::to_string(i) + "/file.bin", i % 3 == 0};
      approx += item.id.size() + item.path.size() + 90;
      d.items.push_back(std::move(item));
    }
    return d;
  }();
  return doc;
}

void BM_StoreSaveThenLoad(benchmark::State& state) {
  const auto target = bench_folder() / "big-v1.json";
  const auto& doc = big_document();
  std::uint64_t size = 0;
  using Clock = std::chrono::steady_clock;
  Clock::duration saving{}, loading{};
  // One round first, untimed, as for cp + sync: the first load of a process
  // grows its heap and maps its first huge pages, a cost of the process's
  // start (every new page faults, expensively on a virtual machine) that no
  // later round pays.
  if (!runtime::save_local_document(target, doc) ||
      !runtime::load_local_document<BigDocument>(target, 256ull << 20))
    state.SkipWithError("warm-up failed");
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!runtime::save_local_document(target, doc)) state.SkipWithError("save failed");
    const auto saved = Clock::now();
    auto back = runtime::load_local_document<BigDocument>(target, 256ull << 20);
    if (!back) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(back);
    loading += Clock::now() - saved;
    saving += saved - start;
    size = std::filesystem::file_size(target);
  }
  state.counters["MiB"] = static_cast<double>(size) / (1 << 20);
  // Where each iteration's time went: the save (through the flushes) and the load.
  const auto per_iteration_ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["save_ms"] = per_iteration_ms(saving);
  state.counters["load_ms"] = per_iteration_ms(loading);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_CpAndSync(benchmark::State& state) {
  const auto source = bench_folder() / "source.json";
  const auto copy = bench_folder() / "copy.json";
  {
    auto text = json::write_text(big_document(), json::Form::pretty);
    std::ofstream(source, std::ios::binary) << *text;
  }
  const std::string command = "cp '" + source.string() + "' '" + copy.string() + "' && sync";
  const auto size = std::filesystem::file_size(source);
  if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");  // the untimed round
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  state.counters["MiB"] = static_cast<double>(size) / (1 << 20);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// The two conversions alone, to show where the store's time goes.
void BM_EncodeOnly(benchmark::State& state) {
  for (auto _ : state) {
    auto text = json::write_text(big_document(), json::Form::pretty);
    benchmark::DoNotOptimize(text);
  }
}

// The same text through the value tree (json::write of json::to_value), the
// form every save took before records wrote their text directly.
void BM_EncodeThroughTree(benchmark::State& state) {
  for (auto _ : state) {
    auto text = json::write(json::to_value(big_document()), json::Form::pretty);
    benchmark::DoNotOptimize(text);
  }
}

void BM_DecodeOnly(benchmark::State& state) {
  const std::string text = *json::write_text(big_document(), json::Form::pretty);
  for (auto _ : state) {
    auto doc = json::read_text<BigDocument>(text);
    if (!doc || doc->items.size() != big_document().items.size())
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(doc);
  }
}

// The same text into the value tree and then the records: the way every
// load went before records were read straight from the text.
void BM_DecodeThroughTree(benchmark::State& state) {
  const std::string text = *json::write_text(big_document(), json::Form::pretty);
  for (auto _ : state) {
    auto tree = json::parse(text);
    auto doc = json::from_value<BigDocument>(*tree);
    benchmark::DoNotOptimize(doc);
  }
}

// A load from the file: the store's read and the records.
void BM_LoadOnly(benchmark::State& state) {
  const auto target = bench_folder() / "load-v1.json";
  if (!runtime::save_local_document(target, big_document())) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto back = runtime::load_local_document<BigDocument>(target, 256ull << 20);
    if (!back) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(back);
  }
}

// The standard library alongside: nlohmann's parse of the same text into
// its own tree (freed each time, as a load would).
void BM_NlohmannParse(benchmark::State& state) {
  const std::string text = *json::write_text(big_document(), json::Form::pretty);
  for (auto _ : state) {
    auto tree = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(tree);
  }
}

BENCHMARK(BM_StoreSaveThenLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EncodeThroughTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeThroughTree)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench_support::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("BM_StoreSaveThenLoad", "BM_CpAndSync", "<= 2.5x");
  reporter.print_ratio("BM_LoadOnly", "BM_NlohmannParse", "<= 1.5x");
  reporter.print_ratio("BM_DecodeOnly", "BM_NlohmannParse", "none; the text alone");
  reporter.print_ratio("BM_DecodeOnly", "BM_DecodeThroughTree", "none; the tree it replaced");
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(bench_folder(), ignored);
  return 0;
}
