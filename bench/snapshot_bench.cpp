// The state document at every limit: 500 library entries with managed
// installations, 100 download jobs, 200 notices with 4,000 seen ids, 100
// cached releases and a full preferences document. The page polls snapshot
// every 1.5 s without releases and after each command with them; the figures
// are the time of one call, and of one whole start-up load of that folder.
// Standard tool alongside: nlohmann's own dump() of the same state as one
// value, the floor any writer of this document has to meet. Every figure
// with a peer runs interleaved with it, in memory; the library saves flush
// their document the same way on both sides (one save alone, one while
// snapshots run).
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

#include "app/load_core_documents.hpp"
#include "app/page_request.hpp"
#include "app/registration.hpp"
#include "app/snapshot.hpp"
#include "commands/application.hpp"
#include "commands/core_state.hpp"
#include "comparison.hpp"
#include "documents/document_store.hpp"
#include "downloads/download_queue_document.hpp"
#include "full_data_folder.hpp"
#include "library/library_document.hpp"
#include "library/library_entries.hpp"
#include "notifications/notice_refresh.hpp"
#include "notifications/notification_history.hpp"
#include "notifications/notifications_loading.hpp"
#include "preferences/preferences_document.hpp"
#include "releases/release_cache.hpp"
#include "runtime/registry.hpp"

namespace {

struct FullCore {
  std::filesystem::path root;
  std::filesystem::path folder;
  runtime::SharedStore<runtime::Core> store;
  // The Core put in as the page's commands find it.
  commands::Application application{{}};

  FullCore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dorvo-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    folder = root / "data";
    bench::build_full_folder(folder);
    auto core = app::load_core_documents(folder);
    if (!core) throw std::runtime_error(core.error());
    store = runtime::make_shared_store(std::move(*core));
    application.states().put(commands::STORE_STATE, store);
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

using bench_support::Bound;
using bench_support::compare;
using bench_support::require;
using bench_support::seconds_of;

// A whole state written anew: the download queue is first replaced by an
// equal copy, a new version, as after a change.
double snapshot_round(bool include_releases) {
  auto& core = full_core();
  {
    auto guard = core.store->lock();
    auto& downloads = (**guard).downloads.jobs;
    downloads = std::vector<downloads::Job>(*downloads);
  }
  return seconds_of(
      [&] { require(bool(app::snapshot(*core.store, include_releases)), "snapshot failed"); });
}

// The page's poll of the state through the entry both hosts hand it to.
bool poll(FullCore& core) {
  json::Value args = json::Value::object();
  args["includeReleases"] = false;
  bool answered = false;
  app::handle_page_request(core.application, {}, {"snapshot", args},
                           [&](Result<runtime::ReplyText> reply) { answered = bool(reply); });
  return answered;
}

// The idle poll: nothing changed since the last reply, so the held one
// answers and the snapshot does not run.
double unchanged_snapshot_round() {
  auto& core = full_core();
  require(poll(core), "snapshot failed");
  return seconds_of([&] { require(poll(core), "snapshot failed"); });
}

// The same call with the copies written through the value tree
// (json::write of json::to_value), as snapshot did before records wrote
// their text directly.
double snapshot_through_tree(bool include_releases) {
  auto& core = full_core();
  return seconds_of([&] {
    app::StateDocument copy;
    {
      auto guard = core.store->lock();
      (void)notifications::refresh_notifications(**guard, 1'750'000'000'000);
      copy = app::copy_state_document(**guard, include_releases, std::chrono::steady_clock::now());
    }
    require(bool(json::write(json::to_value(copy), json::Form::compact)), "write failed");
  });
}

// The time the Core lock is held per call, with a clock around each held
// section: the steps the state's reads take under it (the notification
// refresh that follows a change, its two short steps with the derivation
// between them outside the lock, then the snapshot's parts by pointer).
// `changed` first replaces a document, so the refresh derives the notices
// again instead of finding nothing changed.
double held_section(bool include_releases, bool changed) {
  auto& core = full_core();
  using Clock = std::chrono::steady_clock;
  if (changed) {
    auto guard = core.store->lock();
    auto& downloads = (**guard).downloads.jobs;
    downloads = std::vector<downloads::Job>(*downloads);
  }
  std::chrono::duration<double> held{0};
  std::optional<notifications::NoticeSources> sources;
  auto start = Clock::now();
  {
    auto guard = core.store->lock();
    sources = notifications::notice_sources_to_refresh(**guard);
  }
  held += Clock::now() - start;
  if (sources) {
    auto derived = notifications::derive_from(std::move(*sources), 1'750'000'000'000);
    start = Clock::now();
    {
      auto guard = core.store->lock();
      (void)notifications::finish_notice_refresh(**guard, derived, 1'750'000'000'000);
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
  return held.count();
}

// The time under the lock as it was: the refresh and whole copies of every
// document.
double held_copying_documents() {
  auto& core = full_core();
  return seconds_of([&] {
    app::StateDocument copy;
    auto guard = core.store->lock();
    (void)notifications::refresh_notifications(**guard, 1'750'000'000'000);
    copy = app::copy_state_document(**guard, true, std::chrono::steady_clock::now());
  });
}

// A library save under the Core lock (the whole document written and
// synced), alone or while another thread runs snapshot after snapshot.
double save_library(bool with_snapshots) {
  static std::uint64_t round = 0;
  auto& core = full_core();
  std::atomic<bool> stop{false};
  std::thread snapshots;
  if (with_snapshots)
    snapshots = std::thread([&] {
      while (!stop.load()) (void)app::snapshot(*core.store, true);
    });
  const double seconds = seconds_of([&] {
    auto guard = core.store->lock();
    auto entry = (**guard).library.entries.begin()->second;
    entry.title = "Title " + std::to_string(++round);
    require(bool(library::upsert_library_entry((**guard).library, std::move(entry))),
            "save failed");
  });
  stop = true;
  if (snapshots.joinable()) snapshots.join();
  return seconds;
}

void held_times() {
  const struct {
    const char* what;
    bool releases, changed;
  } cases[] = {
      {"time under the Core lock per snapshot vs copying every document", false, false},
      {"time under the lock with releases vs copying every document", true, false},
      {"time under the lock after a change vs copying every document", true, true},
  };
  for (const auto& c : cases)
    compare(
        {c.what, Bound::ratio_at_most(0.01)}, [&] { return held_section(c.releases, c.changed); },
        held_copying_documents);
}

}  // namespace

int main() {
  // Commands, load steps and checks as the launcher registers them.
  app::register_all(runtime::Registry::process());
  return bench_support::run_guarded("snapshot bench", [] {
    auto& core = full_core();
    json::Value value;
    {
      auto guard = core.store->lock();
      value = json::to_value(
          app::copy_state_document(**guard, false, std::chrono::steady_clock::now()));
    }
    compare(
        {"snapshot without releases vs nlohmann dump() of the same state", Bound::none()},
        [] { return snapshot_round(false); },
        [&] { return seconds_of([&] { require(!value.dump().empty(), "dump failed"); }); });
    compare(
        {"snapshot without releases vs through the value tree", Bound::none()},
        [] { return snapshot_round(false); }, [] { return snapshot_through_tree(false); });
    compare(
        {"snapshot with releases vs through the value tree", Bound::none()},
        [] { return snapshot_round(true); }, [] { return snapshot_through_tree(true); });
    compare(
        {"unchanged snapshot vs one written anew", Bound::none("unchanged reply <= 1 ms")},
        [] { return unchanged_snapshot_round(); }, [] { return snapshot_round(false); });
    held_times();
    compare(
        {"library save while snapshots run vs alone", Bound::none("about 1x")},
        [] { return save_library(true); }, [] { return save_library(false); });
    std::vector<double> load_ms;
    for (double seconds : bench_support::timed_rounds(9, [&] {
           return seconds_of(
               [&] { require(bool(app::load_core_documents(core.folder)), "load failed"); });
         }))
      load_ms.push_back(seconds * 1e3);
    bench_support::report_samples("start-up load of the full data folder (median of 9)", load_ms,
                                  "ms", 2, "none", std::nullopt);
  });
}
