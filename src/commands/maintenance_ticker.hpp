#pragma once
// The maintenance ticker: once a second it runs, under one Core lock, the
// steps the subsystems register for it (the data preparations whose
// extractor ended are settled, then the play time of tracked games), then
// the steps that take the store and lock it around their own short steps
// (the notifications' refresh). While no subsystem's check says its step has
// work (a preparation running, a game tracked, notices not derived from the
// documents as they stand), a tick would do nothing: the ticker then sleeps
// until a document changes or a game or preparation starts, and ticks at
// once.
//
// Between its passes it also wakes at every whole second that a part of the
// page's view which follows the clock reaches (the seconds of each running
// game and preparation, each counted from its own start): that part's view
// takes a new state version at that moment, so no reply made before it is
// answered after it. Each subsystem registers its step, its check and its
// view from its folder's register function, as it registers a command:
//
//   registry.add<commands::TickSteps>({commands::TICK_SETTLE_PREPARATIONS,
//       [](runtime::Core& core, const platform::Clock& clock, const platform::Clock& play) {
//         ... }});
//   registry.add<commands::TickStoreSteps>(
//       [](runtime::Store<runtime::Core>& store, std::uint64_t now) { ... });
//   registry.add<commands::TickWorkChecks>(
//       [](const runtime::Core& core) { return !core.running_preparations.empty(); });
//   registry.add<commands::TickClockViews>(
//       [](runtime::Core& core, const platform::Clock& clock) -> commands::ClockShown { ... });
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "commands/ordered_steps.hpp"
#include "core/core.hpp"
#include "platform/clock.hpp"
#include "runtime/result.hpp"
#include "runtime/store.hpp"
#include "runtime/versioned.hpp"

namespace commands {

inline constexpr std::chrono::seconds MAINTENANCE_TICK{1};
// How long an idle ticker sleeps at most before it looks again (whether the
// Core is still there, and at anything changed without a ring).
inline constexpr std::chrono::seconds MAINTENANCE_IDLE_RECHECK{30};

inline constexpr int TICK_SETTLE_PREPARATIONS = 100;
inline constexpr int TICK_ACCOUNT_TRACKED_GAMES = 200;

// `clock` is the wall and monotonic clock, `play` the tracked games' clock.
using TickStep =
    std::function<void(runtime::Core&, const platform::Clock& clock, const platform::Clock& play)>;
// `now` is the wall clock in milliseconds.
using TickStoreStep = std::function<void(runtime::Store<runtime::Core>&, std::uint64_t now)>;

struct TickSteps {
  using Entry = Ordered<TickStep>;
};
// Run in registration order, after every step under the lock.
struct TickStoreSteps {
  using Entry = TickStoreStep;
};

// Under the lock: whether a subsystem's step has work at the next tick.
using TickWork = std::function<bool(const runtime::Core&)>;
struct TickWorkChecks {
  using Entry = TickWork;
};

// Under the lock: a part of the view whose seconds follow the clock, shown
// anew. When the whole seconds it shows (on `clock`'s monotonic reading,
// which the state document is read with) differ from those it last took a
// version for, it takes a new one (`moved`); `next` is the first instant at
// which they grow again, none while it shows nothing that follows the clock.
struct ClockShown {
  bool moved = false;
  std::optional<std::chrono::steady_clock::time_point> next;
};
using ClockView = std::function<ClockShown(runtime::Core&, const platform::Clock& clock)>;
struct TickClockViews {
  using Entry = ClockView;
};

// The view of records that each count whole seconds from their own
// `started` and keep in `shown_seconds` those the version last moved for
// (a running game's, a preparation's).
template <class Records>
ClockShown show_seconds_of(runtime::Versioned<Records>& records,
                           std::chrono::steady_clock::time_point now) {
  ClockShown shown;
  for (const auto& [key, record] : records) {
    if (platform::whole_seconds_between(record.started, now) != record.shown_seconds)
      shown.moved = true;
    const auto next = platform::next_whole_second(record.started, now);
    if (!shown.next || next < *shown.next) shown.next = next;
  }
  if (shown.moved) {
    for (auto& [key, record] : records.edit())
      record.shown_seconds = platform::whole_seconds_between(record.started, now);
  }
  return shown;
}

// Under the lock: whether no registered check has work, so a tick would do
// nothing.
bool maintenance_idle(const runtime::Core& core);

// Under the lock: every registered view shown anew (runtime::seconds_moved()
// rings when one moved); the earliest instant at which one changes next.
std::optional<std::chrono::steady_clock::time_point> show_clock_views(runtime::Core& core,
                                                                      const platform::Clock& clock);

// One tick's work: the steps under the lock in ascending order (registration
// order among equals), then the store's steps. "Library busy." when the store
// is poisoned.
Status run_maintenance_pass(runtime::Store<runtime::Core>& store, const platform::Clock& clock,
                            const platform::Clock& play);

// The clocks the ticker reads and how it sleeps; tests pass a fake clock
// that their own hand moves.
struct TickerServices {
  const platform::Clock* clock = nullptr;  // the wall and monotonic clock; null: the system's
  const platform::Clock* play = nullptr;   // the tracked games' clock; null: platform::play_clock()
  // Returns once `clock` reads the instant or later; null: the thread sleeps
  // until then on the steady clock (the system clock's monotonic one).
  std::function<void(std::chrono::steady_clock::time_point)> sleep_until;
};

// The thread body: sleeps a tick (and, while idle, until a change), then runs
// a pass; on the way it wakes at each instant a view of show_clock_views()
// changes, and shows it. Ends when the Core lock is poisoned or the Core is
// gone.
void run_maintenance_ticker(runtime::WeakStore<runtime::Core> store, TickerServices services = {});

}  // namespace commands
