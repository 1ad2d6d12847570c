// The state document at every limit: 500 library entries with managed
// installations, 100 download jobs, 200 notices with 4,000 seen ids, 100
// cached releases and a full preferences document. The page polls snapshot
// every 1.5 s without releases and after each command with them; the figures
// are the time of one call, and of one whole start-up load of that folder.
// Standard tool alongside: nlohmann's own dump() of the same state as one
// value, the floor any writer of this document has to meet.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/snapshot.hpp"
#include "core/load_core_documents.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_queue_document.hpp"
#include "full_data_folder.hpp"
#include "library/library_document.hpp"
#include "library/library_entries.hpp"
#include "notifications/notice_refresh.hpp"
#include "notifications/notification_history.hpp"
#include "notifications/notifications_loading.hpp"
#include "preferences/preferences_document.hpp"
#include "ratio_reporter.hpp"
#include "releases/release_cache.hpp"

namespace {

struct FullCore {
  std::filesystem::path root;
  std::filesystem::path folder;
  std::unique_ptr<runtime::Store<runtime::Core>> store;

  FullCore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dorvo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    folder = root / "data";
    bench::build_full_folder(folder);
    auto core = runtime::load_core_documents(folder);
    if (!core) throw std::runtime_error(core.error());
    store = std::make_unique<runtime::Store<runtime::Core>>(std::move(*core));
  }
  ~FullCore() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

FullCore& full_core() {
  static FullCore core;
  return core;
}

void BM_SnapshotWithoutReleases(benchmark::State& state) {
  auto& core = full_core();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = app::snapshot(*core.store, false);
    if (!text) state.SkipWithError(text.error().c_str());
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotWithoutReleases)->Unit(benchmark::kMillisecond);

void BM_SnapshotWithReleases(benchmark::State& state) {
  auto& core = full_core();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = app::snapshot(*core.store, true);
    if (!text) state.SkipWithError(text.error().c_str());
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SnapshotWithReleases)->Unit(benchmark::kMillisecond);

// The same call with the copies written through the value tree
// (json::write of json::to_value), as snapshot did before records wrote
// their text directly.
void snapshot_through_tree(benchmark::State& state, bool include_releases) {
  auto& core = full_core();
  std::size_t bytes = 0;
  for (auto _ : state) {
    app::StateDocument copy;
    {
      auto guard = core.store->lock();
      (void)library::refresh_notifications(**guard, 1'750'000'000'000);
      copy = app::copy_state_document(**guard, include_releases, std::chrono::steady_clock::now());
    }
    auto text = json::write(json::to_value(copy), json::Form::compact);
    if (!text) state.SkipWithError(text.error().c_str());
    bytes = text->size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["reply_bytes"] = static_cast<double>(bytes);
}

void BM_SnapshotThroughTreeWithoutReleases(benchmark::State& state) {
  snapshot_through_tree(state, false);
}
BENCHMARK(BM_SnapshotThroughTreeWithoutReleases)->Unit(benchmark::kMillisecond);

void BM_SnapshotThroughTreeWithReleases(benchmark::State& state) {
  snapshot_through_tree(state, true);
}
BENCHMARK(BM_SnapshotThroughTreeWithReleases)->Unit(benchmark::kMillisecond);

// The time the Core lock is held per call, with a clock around each held
// section: the same steps snapshot takes (the notification refresh's two
// short steps with the derivation between them outside the lock, then the
// parts by pointer). `changed` first replaces a document, so the refresh
// derives the notices again instead of finding nothing changed.
void held_section(benchmark::State& state, bool include_releases, bool changed) {
  auto& core = full_core();
  double longest = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    if (changed) {
      auto guard = core.store->lock();
      auto& downloads = (**guard).downloads.jobs;
      downloads = std::vector<downloads::Job>(*downloads);
    }
    std::chrono::duration<double> held{0};
    std::optional<library::NoticeSources> sources;
    auto start = Clock::now();
    {
      auto guard = core.store->lock();
      sources = library::notice_sources_to_refresh(**guard);
    }
    held += Clock::now() - start;
    if (sources) {
      auto derived = library::derive_from(std::move(*sources), 1'750'000'000'000);
      start = Clock::now();
      {
        auto guard = core.store->lock();
        (void)library::finish_notice_refresh(**guard, derived, 1'750'000'000'000);
      }
      held += Clock::now() - start;
    }
    app::CoreParts parts;
    start = Clock::now();
    {
      auto guard = core.store->lock();
      parts = app::take_core_parts(**guard, include_releases, start);
    }
    held += Clock::now() - start;
    state.SetIterationTime(held.count());
    longest = std::max(longest, held.count());
    benchmark::DoNotOptimize(parts);
  }
  state.counters["longest_ms"] = longest * 1e3;
}

void BM_SnapshotTimeUnderLock(benchmark::State& state) {
  held_section(state, false, false);
}
BENCHMARK(BM_SnapshotTimeUnderLock)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SnapshotTimeUnderLockWithReleases(benchmark::State& state) {
  held_section(state, true, false);
}
BENCHMARK(BM_SnapshotTimeUnderLockWithReleases)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SnapshotTimeUnderLockAfterAChange(benchmark::State& state) {
  held_section(state, true, true);
}
BENCHMARK(BM_SnapshotTimeUnderLockAfterAChange)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);

// The time under the lock as it was: the refresh and whole copies of every
// document.
void BM_SnapshotTimeUnderLockCopyingDocuments(benchmark::State& state) {
  auto& core = full_core();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app::StateDocument copy;
    {
      auto guard = core.store->lock();
      (void)library::refresh_notifications(**guard, 1'750'000'000'000);
      copy = app::copy_state_document(**guard, true, start);
    }
    const std::chrono::duration<double> held = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(held.count());
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_SnapshotTimeUnderLockCopyingDocuments)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A library save under the Core lock (the whole document written and
// synced), alone and while another thread runs snapshot after snapshot.
void save_library(benchmark::State& state, bool with_snapshots) {
  auto& core = full_core();
  std::atomic<bool> stop{false};
  std::thread snapshots;
  if (with_snapshots)
    snapshots = std::thread([&] {
      while (!stop.load()) benchmark::DoNotOptimize(app::snapshot(*core.store, true));
    });
  std::uint64_t round = 0;
  for (auto _ : state) {
    auto guard = core.store->lock();
    auto entry = (**guard).library.entries.begin()->second;
    entry.title = "Title " + std::to_string(++round);
    if (auto saved = library::upsert_library_entry((**guard).library, std::move(entry)); !saved)
      state.SkipWithError(saved.error().c_str());
  }
  stop = true;
  if (snapshots.joinable()) snapshots.join();
}

void BM_SaveAlone(benchmark::State& state) {
  save_library(state, false);
}
BENCHMARK(BM_SaveAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveWhileSnapshotsRun(benchmark::State& state) {
  save_library(state, true);
}
BENCHMARK(BM_SaveWhileSnapshotsRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// Standard tool: nlohmann's dump() of the same document already built as one value.
void BM_NlohmannDumpOfTheSameState(benchmark::State& state) {
  auto& core = full_core();
  json::Value value;
  {
    auto guard = core.store->lock();
    value =
        json::to_value(app::copy_state_document(**guard, false, std::chrono::steady_clock::now()));
  }
  for (auto _ : state) {
    auto text = value.dump();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_NlohmannDumpOfTheSameState)->Unit(benchmark::kMillisecond);

void BM_LoadCoreDocumentsFullFolder(benchmark::State& state) {
  auto& core = full_core();
  for (auto _ : state) {
    auto loaded = runtime::load_core_documents(core.folder);
    if (!loaded) state.SkipWithError(loaded.error().c_str());
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LoadCoreDocumentsFullFolder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench_support::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("BM_SnapshotTimeUnderLock/", "BM_SnapshotTimeUnderLockCopyingDocuments",
                       "none; held time <= 100 us");
  reporter.print_ratio("BM_SnapshotTimeUnderLockWithReleases",
                       "BM_SnapshotTimeUnderLockCopyingDocuments", "none; held time <= 100 us");
  reporter.print_ratio("BM_SnapshotTimeUnderLockAfterAChange/",
                       "BM_SnapshotTimeUnderLockCopyingDocuments", "none; held time <= 100 us");
  reporter.print_ratio("BM_SaveWhileSnapshotsRun", "BM_SaveAlone", "about 1x");
  benchmark::Shutdown();
  return 0;
}
