// The canonical writer beside nlohmann's own dump() on the same value.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "json/reader.hpp"
#include "json/writer.hpp"

namespace {

// About 8 MiB of the shapes the documents hold: records of texts, numbers,
// booleans, nulls, nested lists and maps, some texts needing escapes.
const json::Value& sample() {
  static const json::Value value = [] {
    json::Value entries = json::Value::array();
    for (int i = 0; i < 40000; ++i) {
      json::Value e = json::Value::object();
      json::append_member(e, "gameId", "game-" + std::to_string(i));
      json::append_member(e, "title", "A \"quoted\" title\twith caf\xC3\xA9 " + std::to_string(i));
      json::append_member(e, "executable",
                          "/home/user/Games/port-" + std::to_string(i) + "/run.exe");
      json::append_member(e, "addedAt",
                          std::uint64_t{1700000000000} + static_cast<std::uint64_t>(i));
      json::append_member(e, "rating", i * 0.25);
      json::append_member(e, "custom", i % 2 == 0);
      json::append_member(e, "exitCode", nullptr);
      json::append_member(e, "arguments", json::Value::array({"--fullscreen", "-w", "1920"}));
      json::Value tags = json::Value::object();
      json::append_member(tags, "a", 1);
      json::append_member(tags, "b", -2);
      json::append_member(e, "tags", std::move(tags));
      entries.push_back(std::move(e));
    }
    json::Value doc = json::Value::object();
    json::append_member(doc, "version", 1);
    json::append_member(doc, "entries", std::move(entries));
    return doc;
  }();
  return value;
}

void BM_OurWriterCompact(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = json::write(sample(), json::Form::compact);
    bytes = out->size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_NlohmannDumpCompact(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = sample().dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_OurWriterPretty(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = json::write(sample(), json::Form::pretty);
    bytes = out->size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_NlohmannDumpPretty(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = sample().dump(2);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_OurReader(benchmark::State& state) {
  const std::string text = *json::write(sample(), json::Form::pretty);
  for (auto _ : state) {
    auto v = json::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_NlohmannParse(benchmark::State& state) {
  const std::string text = *json::write(sample(), json::Form::pretty);
  for (auto _ : state) {
    auto v = json::Value::parse(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Built before any timing starts, and written once by each writer: the first
// large buffers freed raise glibc's mmap threshold, after which both writers
// grow their text in reused memory. Without this the first benchmark alone
// pays for fresh pages.
const bool sample_ready = [] {
  // Same footing for both: large buffers come from the heap and stay there.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  auto ours = json::write(sample(), json::Form::pretty);
  auto theirs = sample().dump(2);
  return ours && !theirs.empty();
}();

BENCHMARK(BM_OurWriterCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDumpCompact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurWriterPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDumpPretty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
